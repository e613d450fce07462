/*
 * Connects the process sampler to a sampling loop through two callbacks: one takes a list under
 * the sampler's mutex, the other passes it to apply and returns the period to the loop.
 */
#include "resources/process_refresh.h"

namespace korvid {

std::vector<ProcessSample> sample_processes_job(const SamplerHandle& sampler) {
    // Held until the list is complete, so anyone else locking this mutex waits for a whole
    // sampling.
    std::lock_guard lock(sampler->mutex);
    return sampler->sampler.sample_processes();
}

std::unique_ptr<ProcessRefresh> run_process_refresh(QObject* view, SamplerHandle sampler,
                                                    std::function<void(std::vector<ProcessSample>)> apply,
                                                    uint32_t period_ms) {
    return std::make_unique<ProcessRefresh>(
        view, [sampler = std::move(sampler)] { return sample_processes_job(sampler); },
        [apply = std::move(apply), period_ms](std::vector<ProcessSample> list) {
            apply(std::move(list));
            return period_ms;
        });
}

}  // namespace korvid
