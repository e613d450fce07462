#pragma once
// The refresh cycle of a processes window: the process list is sampled in the
// background at once and then kProcessRefreshMs after each applied list, so
// samplings of one window never overlap.

#include <functional>
#include <memory>
#include <vector>

#include "resources/process_list.h"
#include "resources/sampler.h"
#include "resources/sampling_loop.h"

namespace korvid {

using ProcessRefresh = SamplingLoop<std::vector<ProcessSample>>;

// One refresh: holds the sampler's mutex for the whole sampling.
std::vector<ProcessSample> sample_processes_job(const SamplerHandle& sampler);

// Starts the cycle; apply gets each list on view's thread while view and the
// returned handle live. Dropping the handle stops the cycle.
std::unique_ptr<ProcessRefresh> run_process_refresh(QObject* view, SamplerHandle sampler,
                                                    std::function<void(std::vector<ProcessSample>)> apply,
                                                    uint32_t period_ms = kProcessRefreshMs);

}  // namespace korvid
