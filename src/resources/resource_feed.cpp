#include "resources/resource_feed.h"

namespace korvid {

ResourceFeed::ResourceFeed(uint32_t interval_ms, QObject* parent)
    : ResourceFeed(interval_ms, std::make_shared<SharedSampler>(), parent) {}

ResourceFeed::ResourceFeed(uint32_t interval_ms, SamplerHandle sampler, QObject* parent)
    : Entity(parent), sampler_(std::move(sampler)), interval_ms_(interval_ms) {
    // The job keeps its own handle of the sampler: a sample under way when the
    // feed goes finishes on a sampler that still exists.
    task_ = std::make_unique<SamplingLoop<ResourceSample>>(
        this,
        [sampler = sampler_] {
            std::lock_guard lock(sampler->mutex);
            return sampler->sampler.sample();
        },
        [this](ResourceSample s) { return push_resource_sample(s); });
}

ResourceFeed::~ResourceFeed() = default;

void ResourceFeed::set_feed_interval(uint32_t interval_ms) {
    interval_ms_ = interval_ms;
}

uint32_t ResourceFeed::push_resource_sample(const ResourceSample& sample) {
    history_.push_back(sample);
    while (history_.size() > kHistoryLimit) history_.pop_front();
    notify();
    return interval_ms_;
}

}  // namespace korvid
