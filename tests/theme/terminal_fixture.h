#pragma once
// Terminal views running a real shell on a real PTY, for the settings tests.

#include <memory>
#include <vector>

#include "state/settings_changes.h"
#include "state/shell_host.h"
#include "terminal-view/pty/pty.h"
#include "terminal-view/widgets/view.h"

namespace korvid::testing {

struct RunningTerminal {
    std::unique_ptr<ChildProcess> child;
    std::unique_ptr<TerminalView> view;
    ~RunningTerminal();
};

// A shell host that starts nothing (it counts the calls that ask it to); its running
// views are whatever the test put in `views`.
class TestShellHost : public ShellHost, public LiveTerminalViews {
public:
    void start_missing_shells(AppState&) override { ++start_calls; }
    void kill_shells(const std::vector<std::string>&) override {}
    bool has_shell(const std::string&) const override { return false; }
    void refresh_pane_cwds(AppState&) override {}
    std::vector<TerminalView*> live_terminal_views() override { return views; }

    std::vector<TerminalView*> views;
    int start_calls = 0;
};

// Starts /bin/sh in a new view (not shown) with the given configuration.
std::unique_ptr<RunningTerminal> start_terminal(TerminalConfig config);

}  // namespace korvid::testing
