#pragma once
// What the user sent a pane's shell: whether any input reached it while it ran, and,
// once an ended shell is held on screen, the Enter that starts a new one.

#include <QObject>
#include <QPointer>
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

    // Whether any input of the user (a key, text, a paste, a drop, a mouse report, the
    // wheel's arrow keys) reached the shell while it ran. Nothing that stays in korvid
    // (copy, find, shortcuts) counts, nor anything sent once its output has ended.
    bool input_sent() const { return input_sent_; }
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
    bool input_sent_ = false;
    std::function<void()> restart_;
    bool handed_over_ = false;
    QPointer<TerminalView> successor_;
};

// Shows `text` on a line of its own below the view's last output (wrapped as it needs),
// then `last` on the line below, with the cursor hidden at its end: nothing runs there
// any more. The cursor stays on that line, so it is the last one on screen, also in a
// pane of one row; it is not wrapped (a pane narrower than it cuts it on the right).
// Only once the view's output has ended.
void show_lines_in_ended_terminal(TerminalView& view, const std::string& text, const std::string& last);

}  // namespace korvid
