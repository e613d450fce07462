#pragma once
// What the user did in a pane's terminal: whether anything was typed into it
// before its shell ended, and, once an ended shell is held on screen, the Enter
// that starts a new one.
//
// A shell that ends before anything was typed (a profile that exits, `exec ssh`
// to a host that is down, a `shell` setting that fails at once) did not end
// because the user asked; its pane stays with the shell's last output and one
// line saying how it ended. Nothing restarts by itself, so a failing profile
// cannot loop.

#include <QObject>
#include <functional>
#include <optional>
#include <string>

namespace korvid {

class TerminalView;

class ShellInputWatch : public QObject {
    Q_OBJECT
public:
    // Watches `view` for as long as it lives (it is the watch's parent).
    explicit ShellInputWatch(TerminalView* view);
    // The watch of a view, if it has one.
    static ShellInputWatch* of(const TerminalView* view);

    // Whether a key, an input-method text, a drop or a middle-click paste reached the view.
    bool typed() const { return typed_; }
    bool held() const { return static_cast<bool>(restart_); }
    // The shell has ended and its pane is held: from now on Enter in the view runs
    // `restart`, after the key's event has been handled. Other keys go on as before.
    void hold(std::function<void()> restart);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool typed_ = false;
    std::function<void()> restart_;
};

// The line a held pane shows for a shell that ended with `wait_status` (as waitpid
// gives it; none when it is not known).
std::string ended_shell_line(std::optional<int> wait_status);

// Shows `line` on a line of its own below the view's last output, with the cursor
// hidden: nothing runs there any more. The cursor stays on that line, so the line is
// the last one on screen, also in a pane of one row. Only once the view's output has ended.
void show_line_in_ended_terminal(TerminalView& view, const std::string& line);

}  // namespace korvid
