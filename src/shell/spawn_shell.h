#pragma once
// Starting the shell of one pane: its PTY, its process and its terminal view.

#include "core/error.h"
#include "model/settings.h"
#include "shell/shell_env.h"
#include "terminal-view/emulator/terminal_config.h"
#include "terminal-view/pty/process.h"

#include <QPointer>
#include <QString>
#include <functional>

namespace korvid {

class TerminalView;

// The running shell of a pane: its terminal view and its process. The view has no
// owner but this (a window that shows it only borrows it); dropping the LiveTerminal
// deletes the view, which closes the PTY. Kill the process first.
class LiveTerminal {
public:
    LiveTerminal(TerminalView* view, ChildProcess child);
    LiveTerminal(LiveTerminal&& other) noexcept;
    LiveTerminal& operator=(LiveTerminal&& other) noexcept;
    ~LiveTerminal();

    TerminalView* view() const;
    // Gives up the view as it is (shown, in its parent): the caller deletes it.
    TerminalView* release_view();
    ChildProcess& child() { return child_; }
    const ChildProcess& child() const { return child_; }

private:
    void drop_view();

    QPointer<TerminalView> view_;
    ChildProcess child_;
};

// Starts `program` (the shell chosen from the settings) for a pane in `start_dir` on a
// new 80 x 24 PTY and makes its view from `config`. `exit_action` runs once, after the
// current event has been handled, when the shell has ended. `state_dir` is where the zsh
// integration keeps its state; `own` the environment the shell's is derived from.
Result<LiveTerminal> spawn_shell(const QString& program, const TerminalSettings& settings,
                                 TerminalConfig config, const QString& start_dir, const QString& state_dir,
                                 std::function<void()> exit_action, const Environment& own);

}  // namespace korvid
