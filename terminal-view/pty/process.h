#pragma once
// A child process started on a PTY: its process id, whether it has ended, and
// how it is stopped.
//
// The process id stays ours until we reap the child, so a signal is only ever
// sent while the child is known to be unreaped (checked under the same lock
// that reaping takes): a reaped id may already belong to another process.
// Every child is reaped: by try_wait/kill, or, when the handle is dropped
// while the child still runs, by a background waiter.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <span>

namespace korvid {

class ChildProcess {
public:
    // How long kill waits for the child to leave after SIGHUP before SIGKILL. It looks
    // after 1 ms, then at doubling intervals: a shell leaves within a few milliseconds,
    // and the caller (closing a pane) waits no longer than that.
    static constexpr std::chrono::milliseconds kill_grace{200};

    explicit ChildProcess(pid_t pid);
    ChildProcess(ChildProcess&&) noexcept = default;
    ChildProcess& operator=(ChildProcess&&) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is left running and reaped in the background when it ends.
    ~ChildProcess();

    pid_t pid() const;
    // Reaps the child when it has ended; true once it has been reaped.
    bool try_wait();
    // The wait status (as waitpid gives it) once reaped.
    std::optional<int> wait_status() const;
    // Sends a signal unless the child was already reaped; false when nothing was sent.
    bool signal(int sig);
    // Stops the child: SIGHUP, up to kill_grace for it to leave, then SIGKILL; reaps it.
    void kill();
    // Stops several children at once: SIGHUP to all first, then one shared wait
    // (the same grace), then SIGKILL to those left; reaps them all.
    static void kill_all(std::span<ChildProcess* const> children);

    struct State;

private:
    std::shared_ptr<State> state_;
    void hand_over_to_reaper();
};

}  // namespace korvid
