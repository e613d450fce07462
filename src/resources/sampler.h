#pragma once
// One sample of the machine's CPU, memory, disk and network use, and the
// sampler that takes it. A Sampler is used from one thread at a time: the
// feed and every processes window each keep their own behind a mutex.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "resources/io_counters.h"
#include "resources/process_list.h"
#include "resources/system_reader.h"

namespace korvid {

struct ResourceSample {
    float cpu_percent = 0;  // 0 ... 100
    unsigned cores = 0;
    uint64_t mem_used = 0;   // bytes
    uint64_t mem_total = 0;  // bytes
    // Bytes per second, absent when there is no source for the figure.
    std::optional<double> disk_read;
    std::optional<double> disk_write;
    std::optional<double> net_down;
    std::optional<double> net_up;
};

// Shortest interval rates are divided by, in seconds: two samples taken at
// nearly the same moment must not turn a few bytes into a huge rate.
inline constexpr double kMinSampleSeconds = 0.001;

class Sampler {
public:
    // A monotonic clock; tests pass their own.
    using Clock = std::function<std::chrono::nanoseconds()>;

    // Reads every counter once, so that the next sample measures from now.
    explicit Sampler(SystemRoots roots = {}, Clock clock = {});

    ResourceSample sample();
    // Every process, highest CPU use first; empty without a system reader.
    std::vector<ProcessSample> sample_processes();

    std::optional<SystemReader> system_reader;
    DiskList disks;
    NetworkList networks;
    std::chrono::nanoseconds last_sample_at{};

private:
    Clock clock_;
    // The counters were read only just before the first sample, so its rates
    // would cover a few milliseconds and spike; it leaves them out instead.
    bool first_sample_ = true;
};

// The interface whose traffic the network figures show: the busiest one that
// is not loopback, a tunnel, a bridge or a virtual machine's or container's;
// among equally busy ones the last. Null when every interface is skipped.
const IoCounter* pick_network_interface(const std::vector<IoCounter>& interfaces);

// A sampler shared between its owner and the background jobs that use it.
struct SharedSampler {
    template <class... Args>
    explicit SharedSampler(Args&&... args) : sampler(std::forward<Args>(args)...) {}
    std::mutex mutex;
    Sampler sampler;
};
using SamplerHandle = std::shared_ptr<SharedSampler>;

}  // namespace korvid
