#pragma once
// A TerminalView running a real program on a real PTY, for widget tests.

#include <memory>
#include <string>

#include "terminal-view/widgets/view.h"

namespace korvid::testing {

struct LiveView {
    std::unique_ptr<Pty> pty;
    std::unique_ptr<ChildProcess> child;
    std::unique_ptr<TerminalView> view;
    int exits = 0;

    ~LiveView();
    // The screen's text, one line per row, trailing blanks removed.
    std::string screen() const;
    bool screen_contains(const std::string& text) const;
    bool wait_for_text(const std::string& text, int timeout_ms = 10000) const;
};

// Starts `sh -c script` in a new view (not shown) with the given configuration.
std::unique_ptr<LiveView> start_view(const std::string& script, TerminalConfig config = {});

// A configuration with the font the tests can rely on.
TerminalConfig test_config();

}  // namespace korvid::testing
