/*
 * Turns a launch plan into a running child on a new PTY. The first step that fails ends the start
 * with its own error, and once the child exists a failure also kills it. On success the PTY moves
 * into a shared holder, which the resize callback keeps alive through its own pointer.
 */
#include "shell/shell_process.h"

#include "shell/descriptors.h"

namespace korvid {

Command to_command(const ShellLaunch& plan) {
    Command cmd;
    cmd.program = plan.program.toStdString();
    for (const QString& a : plan.args) cmd.args.push_back(a.toStdString());
    cmd.env.assign(plan.env.begin(), plan.env.end());
    cmd.cwd = plan.cwd.toStdString();
    cmd.open_files_limit = shell_open_files_limit();
    return cmd;
}

Result<ShellProcess> start_shell_process(const ShellLaunch& plan, PtySize size) {
    Result<Pty> opened = Pty::open(size);
    if (!opened) return opened.error();
    Pty pty = std::move(opened).value();
    Result<ChildProcess> child = pty.spawn(to_command(plan));
    if (!child) return child.error();
    // Without both ends nobody could use or stop the shell: do not leave it running.
    Result<PtyReader> reader = pty.clone_reader();
    if (!reader) {
        child->kill();
        return reader.error();
    }
    Result<PtyWriter> writer = pty.take_writer();
    if (!writer) {
        child->kill();
        return writer.error();
    }
    // Released only after the spawn: while this process held the slave open, the reader would see
    // no end of output when the shell exits.
    pty.release_slave();
    return ShellProcess{std::make_shared<SharedPty>(std::move(pty)), std::move(child).value(),
                        std::move(reader).value(), std::move(writer).value()};
}

std::function<void(uint16_t, uint16_t)> make_pty_resize_callback(std::shared_ptr<SharedPty> pty) {
    return [pty = std::move(pty)](uint16_t cols, uint16_t rows) {
        // PtySize takes rows first, so a call with (80, 24) becomes {24, 80, 0, 0}.
        std::lock_guard guard(pty->lock);
        (void)pty->pty.resize(PtySize{rows, cols, 0, 0});
    };
}

}  // namespace korvid
