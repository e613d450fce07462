/*
 * Opens a PTY, runs `/bin/sh` on it and wraps both ends in a TerminalView. Failures are recorded
 * in the running test and give null, so callers check the pointer.
 */
#include "terminal_fixture.h"

#include <gtest/gtest.h>

namespace korvid::testing {

RunningTerminal::~RunningTerminal() {
    // The shell is killed while its view still exists; only then is the view destroyed.
    if (child) child->kill();
    view.reset();
}

std::unique_ptr<RunningTerminal> start_terminal(TerminalConfig config) {
    auto pty = Pty::open(PtySize{});
    if (!pty.ok()) {
        ADD_FAILURE() << pty.error().format_chain();
        return nullptr;
    }
    auto child = pty->spawn(Command::with_own_environment("/bin/sh"));
    auto reader = pty->clone_reader();
    auto writer = pty->take_writer();
    if (!child.ok() || !reader.ok() || !writer.ok()) {
        ADD_FAILURE() << "could not start a shell on a PTY";
        return nullptr;
    }
    // Released only after the spawn: a slave end left open here would hide the shell's exit from
    // the reader.
    pty->release_slave();
    auto t = std::make_unique<RunningTerminal>();
    t->child = std::make_unique<ChildProcess>(std::move(*child));
    t->view = std::make_unique<TerminalView>(std::move(*writer), std::move(*reader), std::move(config));
    return t;
}

}  // namespace korvid::testing
