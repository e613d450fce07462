#include "terminal-view/pty/process.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace korvid {

struct ChildProcess::State {
    std::mutex mutex;
    pid_t pid = 0;
    bool reaped = false;
    std::optional<int> status;

    // Reaps without blocking; the caller holds the mutex.
    bool try_reap_locked() {
        if (reaped) return true;
        int st = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &st, WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == pid) {
            reaped = true;
            status = st;
        } else if (r < 0 && errno == ECHILD) {
            // Not our child any more (someone else reaped it): never signal it again.
            reaped = true;
        }
        return reaped;
    }
};

namespace {

// After SIGKILL a child leaves at once unless the kernel holds it in an
// uninterruptible wait; give it a short while, then let a waiter reap it.
constexpr int reap_after_kill_polls = 20;
constexpr std::chrono::milliseconds reap_after_kill_interval{5};

// Blocks until the child has ended without reaping it, then reaps it under the
// lock, so that no signal can slip in between the end and the bookkeeping.
void reap_in_background(std::shared_ptr<ChildProcess::State> state) {
    const pid_t pid = state->pid;
    try {
        std::thread([state = std::move(state)] {
            siginfo_t info{};
            int r;
            do {
                r = ::waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOWAIT);
            } while (r < 0 && errno == EINTR);
            std::lock_guard lock(state->mutex);
            state->try_reap_locked();
        }).detach();
    } catch (const std::system_error& e) {
        // No thread to spare: the child stays unreaped (a zombie once it ends) until
        // korvid itself ends, rather than taking korvid down.
        std::fprintf(stderr, "could not wait for process %d: %s\n", int(pid), e.code().message().c_str());
    }
}

bool send_signal_locked(ChildProcess::State& s, int sig) {
    if (s.try_reap_locked()) return false;
    return ::kill(s.pid, sig) == 0;
}

}  // namespace

ChildProcess::ChildProcess(pid_t pid) : state_(std::make_shared<State>()) {
    state_->pid = pid;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
    if (this != &o) {
        hand_over_to_reaper();
        state_ = std::move(o.state_);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    hand_over_to_reaper();
}

void ChildProcess::hand_over_to_reaper() {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->try_reap_locked()) return;
    }
    reap_in_background(std::move(state_));
}

pid_t ChildProcess::pid() const {
    return state_ ? state_->pid : 0;
}

bool ChildProcess::try_wait() {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->try_reap_locked();
}

std::optional<int> ChildProcess::wait_status() const {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

bool ChildProcess::signal(int sig) {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return send_signal_locked(*state_, sig);
}

void ChildProcess::kill() {
    ChildProcess* self = this;
    kill_all(std::span<ChildProcess* const>(&self, 1));
}

void ChildProcess::kill_all(std::span<ChildProcess* const> children) {
    auto all_reaped = [&] {
        bool done = true;
        for (ChildProcess* c : children)
            if (!c->try_wait()) done = false;
        return done;
    };
    for (ChildProcess* c : children) c->signal(SIGHUP);
    using std::chrono::milliseconds;
    milliseconds waited{0};
    for (milliseconds step{1}; waited < kill_grace; step *= 2) {
        if (all_reaped()) return;
        const milliseconds nap = std::min(step, kill_grace - waited);
        std::this_thread::sleep_for(nap);
        waited += nap;
    }
    if (all_reaped()) return;
    for (ChildProcess* c : children) c->signal(SIGKILL);
    for (int poll = 0; poll < reap_after_kill_polls; ++poll) {
        if (all_reaped()) return;
        std::this_thread::sleep_for(reap_after_kill_interval);
    }
    for (ChildProcess* c : children)
        if (!c->try_wait() && c->state_) reap_in_background(c->state_);
}

}  // namespace korvid
