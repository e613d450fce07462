#pragma once
// The live system figures of the whole program: samples CPU, memory, disk and
// network use every interval on the thread pool and keeps the latest 90.

#include <cstdint>
#include <deque>
#include <memory>

#include "core/entity.h"
#include "resources/sampler.h"
#include "resources/sampling_loop.h"

namespace korvid {

class ResourceFeed : public Entity {
    Q_OBJECT
public:
    static constexpr size_t kHistoryLimit = 90;

    // Starts sampling at once and then every interval_ms.
    explicit ResourceFeed(uint32_t interval_ms, QObject* parent = nullptr);
    // The same with a sampler of the caller's (tests read fixture trees).
    ResourceFeed(uint32_t interval_ms, SamplerHandle sampler, QObject* parent = nullptr);
    ~ResourceFeed() override;

    // Oldest first.
    const std::deque<ResourceSample>& history() const { return history_; }
    const ResourceSample* latest() const { return history_.empty() ? nullptr : &history_.back(); }
    uint32_t interval_ms() const { return interval_ms_; }
    const SamplerHandle& sampler() const { return sampler_; }

    // A new interval from the settings; the wait under way keeps its length.
    void set_feed_interval(uint32_t interval_ms);
    // Appends a sample, drops the oldest beyond kHistoryLimit, notifies, and
    // returns the interval to wait before the next sample.
    uint32_t push_resource_sample(const ResourceSample& sample);

private:
    std::deque<ResourceSample> history_;
    SamplerHandle sampler_;
    uint32_t interval_ms_;
    std::unique_ptr<SamplingLoop<ResourceSample>> task_;
};

}  // namespace korvid
