/*
 * Turns cumulative system counters into one sample of current use. The constructor reads the
 * counters and the clock as a baseline; sample() reads them again and divides the disk and network
 * deltas by the time between. The process listing uses the same system reader but leaves the
 * sampling clock alone. Calls change this shared state without locking, so the caller must
 * serialize them, as ResourceFeed does with the mutex of SharedSampler.
 */
#include "resources/sampler.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <QString>

namespace korvid {

namespace {

std::chrono::nanoseconds steady_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// Interfaces that never carry the machine's own traffic to the outside world.
constexpr std::array<std::string_view, 18> kSkippedInterfacePrefixes = {
    "lo",    "utun",   "awdl", "llw",   "bridge", "ap1", "gif",       "stf",      "anpi",
    "vmnet", "docker", "veth", "virbr", "tun",    "tap", "vethernet", "loopback", "tailscale"};

bool skipped_interface(const std::string& name) {
    // Lower-casing lets "vEthernet" match its prefix. Names are raw bytes, so they are made valid
    // UTF-8 before QString sees them.
    const std::string lower = QString::fromStdString(lossy_utf8(name)).toLower().toStdString();
    return std::any_of(kSkippedInterfacePrefixes.begin(), kSkippedInterfacePrefixes.end(),
                       [&](std::string_view p) { return std::string_view(lower).starts_with(p); });
}

}  // namespace

// When create() fails, system_reader stays empty: samples then keep zero CPU and memory figures,
// while disk and network rates still work. An empty clock is replaced by steady_now.
Sampler::Sampler(SystemRoots roots, Clock clock)
    : system_reader(SystemReader::create(roots)),
      disks(roots),
      networks(roots),
      clock_(clock ? std::move(clock) : Clock(steady_now)) {
    if (system_reader) {
        system_reader->refresh_cpu();
        system_reader->refresh_memory();
    }
    disks.refresh();
    networks.refresh();
    last_sample_at = clock_();
}

ResourceSample Sampler::sample() {
    const auto now = clock_();
    // Also the interval used if the clock went backwards. A gap of 0.2 ms counts as 1 ms.
    double dt = kMinSampleSeconds;
    if (now >= last_sample_at)
        dt = std::max(kMinSampleSeconds, std::chrono::duration<double>(now - last_sample_at).count());
    last_sample_at = now;

    ResourceSample s;
    if (system_reader) {
        system_reader->refresh_cpu();
        system_reader->refresh_memory();
        s.cpu_percent = std::min(100.0f, std::max(0.0f, system_reader->cpu_percent()));
        s.cores = system_reader->logical_cores();
        s.mem_total = system_reader->total_memory();
        const uint64_t available = system_reader->available_memory();
        // Guards the unsigned subtraction, which would wrap if more memory were reported available
        // than exists; used memory is then the total.
        s.mem_used = available <= s.mem_total ? s.mem_total - available : s.mem_total;
    }

    // Refreshed even when the rates are left out below, so that the next sample's deltas start
    // here, matching last_sample_at.
    disks.refresh();
    networks.refresh();
    const bool rates = !first_sample_;
    first_sample_ = false;
    if (!rates) return s;

    uint64_t read = 0, written = 0;
    for (const auto& d : disks.disks()) {
        read += d.delta_in;
        written += d.delta_out;
    }
    s.disk_read = double(read) / dt;
    s.disk_write = double(written) / dt;
    // With no eligible interface the network rates stay absent, whereas a machine with no disks
    // listed reports 0.
    if (const IoCounter* net = pick_network_interface(networks.interfaces())) {
        s.net_down = double(net->delta_in) / dt;
        s.net_up = double(net->delta_out) / dt;
    }
    return s;
}

std::vector<ProcessSample> Sampler::sample_processes() {
    std::vector<ProcessSample> out;
    if (!system_reader) return out;
    system_reader->refresh_processes();
    const auto& table = system_reader->processes();
    out.reserve(table.size());
    for (const auto& p : table) out.push_back({lossy_utf8(p.name), p.memory, p.pid, p.cpu_percent});
    // Stable, so processes with equal CPU use keep their order in the table. Comparing raw floats
    // would break the ordering that sorting requires if a NaN turned up.
    std::stable_sort(out.begin(), out.end(), [](const ProcessSample& a, const ProcessSample& b) {
        return float_total_order(a.cpu) > float_total_order(b.cpu);
    });
    return out;
}

const IoCounter* pick_network_interface(const std::vector<IoCounter>& interfaces) {
    const IoCounter* chosen = nullptr;
    uint64_t chosen_traffic = 0;
    for (const auto& i : interfaces) {
        if (skipped_interface(i.name)) continue;
        const uint64_t traffic = i.delta_in + i.delta_out;
        // The >= lets a later interface win a tie: traffic of 100, 300 and 300 picks the third.
        // The pointer returned refers into the caller's vector and lasts only as long as its
        // elements stay in place.
        if (!chosen || traffic >= chosen_traffic) {
            chosen = &i;
            chosen_traffic = traffic;
        }
    }
    return chosen;
}

}  // namespace korvid
