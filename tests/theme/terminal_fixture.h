#pragma once
// Terminal views running a real shell on a real PTY, for the settings tests.

#include <memory>
#include <vector>

#include "terminal-view/pty.h"
#include "terminal-view/view.h"

namespace korvid::testing {

struct RunningTerminal {
    std::unique_ptr<ChildProcess> child;
    std::unique_ptr<TerminalView> view;
    ~RunningTerminal();
};

// Starts /bin/sh in a new view (not shown) with the given configuration.
std::unique_ptr<RunningTerminal> start_terminal(TerminalConfig config);

}  // namespace korvid::testing
