#pragma once
// A pane's shell started on a PTY, before its terminal view exists.

#include "shell/launch_plan.h"
#include "terminal-view/pty/pty.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace korvid {

// The PTY master, shared with the resize callback; the lock is held only while resizing.
struct SharedPty {
    std::mutex lock;
    Pty pty;
    explicit SharedPty(Pty p) : pty(std::move(p)) {}
};

struct ShellProcess {
    std::shared_ptr<SharedPty> pty;
    ChildProcess child;
    PtyReader reader;
    PtyWriter writer;
};

// The launcher's form of a planned start.
Command to_command(const ShellLaunch& plan);

// Opens a PTY of `size`, starts the planned program on it and takes the reader and
// the writer; our copy of the slave side is released.
Result<ShellProcess> start_shell_process(const ShellLaunch& plan, PtySize size);

// Resizes the PTY to `cols` x `rows` (pixel sizes 0); a failure is dropped.
std::function<void(uint16_t cols, uint16_t rows)> make_pty_resize_callback(std::shared_ptr<SharedPty> pty);

}  // namespace korvid
