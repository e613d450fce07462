#pragma once
// What the user did in a pane's terminal: whether anything was typed into its shell
// before the shell ended, and, once an ended shell is held on screen, the Enter that
// starts a new one.
//
// A shell that ends before anything was typed (a profile that exits, `exec ssh`
// to a host that is down, a `shell` setting that fails at once) did not end
// because the user asked; its pane stays with the shell's last output and one
// line saying how it ended. Nothing restarts by itself, so a failing profile
// cannot loop.

#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvid {

class TerminalView;
enum class InputSource : uint8_t;

class ShellInputWatch : public QObject {
    Q_OBJECT
public:
    // Watches every input `view` sends to its shell, for as long as the view lives (it is
    // the watch's parent).
    explicit ShellInputWatch(TerminalView* view);
    // The watch of a view, if it has one.
    static ShellInputWatch* of(const TerminalView* view);

    // Output of the shell's own is taken as seen by the user this long after it came:
    // keys sent sooner were typed ahead, not in answer to it.
    static constexpr std::chrono::milliseconds kOutputSeenAfter{300};

    // Whether the user sent the shell anything (a key, text, a paste, a drop, a mouse
    // report, the wheel's arrow keys) once it had shown output of its own, while it still
    // ran: only then can its end be what the user asked for. Keys typed before the shell
    // showed anything (their echo is not the shell's), or too soon after for the user to
    // have seen it, do not count, nor does anything that stays in korvid (copy, find).
    bool typed() const { return typed_; }
    // Whether input sent now would count (see typed).
    bool input_counts_now() const;
    // Replaces kOutputSeenAfter for this watch.
    void set_output_seen_after(std::chrono::milliseconds delay) { output_seen_after_ = delay; }
    bool held() const { return static_cast<bool>(restart_); }
    // The shell has ended and its pane is held: nothing the user sends reaches the PTY
    // any more, and Enter, when it would reach it, runs `restart` there and then, so that
    // the keys queued behind it find the new shell.
    void hold(std::function<void()> restart);
    // The held shell was started again in `successor`: keys and input-method text still
    // addressed to this view go on to it, in the order they come.
    void hand_over(TerminalView* successor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool on_input(InputSource source, std::string_view bytes);

    TerminalView* view_;
    std::chrono::milliseconds output_seen_after_ = kOutputSeenAfter;
    bool typed_ = false;
    std::function<void()> restart_;
    bool handed_over_ = false;
    QPointer<TerminalView> successor_;
};

// The line a held pane shows for a shell that ended with `wait_status` (as waitpid
// gives it; none when it is not known).
std::string ended_shell_line(std::optional<int> wait_status);

// Shows `line` on a line of its own below the view's last output, with the cursor
// hidden: nothing runs there any more. The cursor stays on that line, so the line is
// the last one on screen, also in a pane of one row. Only once the view's output has ended.
void show_line_in_ended_terminal(TerminalView& view, const std::string& line);

}  // namespace korvid
