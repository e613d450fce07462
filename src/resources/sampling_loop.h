#pragma once
// A job repeated in the background: run job() on the thread pool, hand the
// result to apply() on the owner's thread, wait as long as apply() says, and
// start again. Jobs never overlap. The loop stops when it is destroyed or its
// owner is: a job still running then finishes and its result is dropped.

#include <QObject>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

#include "core/task.h"

namespace korvid {

template <class R>
class SamplingLoop {
public:
    // apply returns the wait in milliseconds before the next job.
    SamplingLoop(QObject* owner, std::function<R()> job, std::function<uint32_t(R)> apply)
        : owner_(owner), job_(std::move(job)), apply_(std::move(apply)) {
        run();
    }
    SamplingLoop(const SamplingLoop&) = delete;
    SamplingLoop& operator=(const SamplingLoop&) = delete;

private:
    void run() {
        job_task_ = run_in_background(owner_, job_, [this](R result) {
            const uint32_t ms = apply_(std::move(result));
            wait_ = Task::after(int(std::min<uint32_t>(ms, INT_MAX)), owner_, [this] { run(); });
        });
    }

    QObject* owner_;
    std::function<R()> job_;
    std::function<uint32_t(R)> apply_;
    // Two handles: the wait's timer must not be replaced while it is firing.
    Task job_task_;
    Task wait_;
};

}  // namespace korvid
