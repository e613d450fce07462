#include "shell/shell_input_watch.h"

#include "terminal-view/widgets/view.h"

#include <QCoreApplication>
#include <mutex>

namespace korvid {

namespace {

// Enter as a key sends a carriage return (with Shift, Ctrl or neither); Alt+Enter sends
// ESC first, and text or a paste holding a line break is no Enter key.
bool is_enter(InputSource source, std::string_view bytes) {
    return source == InputSource::Key && bytes == "\r";
}

}  // namespace

ShellInputWatch::ShellInputWatch(TerminalView* view) : QObject(view), view_(view) {
    view->on_input([this](InputSource source, std::string_view bytes) { return on_input(source, bytes); });
    view->installEventFilter(this);
}

ShellInputWatch* ShellInputWatch::of(const TerminalView* view) {
    return view ? view->findChild<ShellInputWatch*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ShellInputWatch::hold(std::function<void()> restart) {
    restart_ = std::move(restart);
}

void ShellInputWatch::hand_over(TerminalView* successor) {
    handed_over_ = true;
    successor_ = successor;
}

bool ShellInputWatch::on_input(InputSource source, std::string_view bytes) {
    if (handed_over_) return false;
    if (restart_) {
        // Nothing reads this terminal any more. Started now, not on a later turn: the
        // new terminal takes the focus at once, so the keys already queued behind this
        // Enter reach the new shell.
        if (is_enter(source, bytes)) {
            auto restart = restart_;  // it hands this view over, and may replace the callback
            restart();
        }
        return false;
    }
    // A shell whose output has ended is on its way out: nothing reads what is sent now.
    if (view_->output_ended()) return false;
    input_sent_ = true;
    return true;
}

bool ShellInputWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_ || !handed_over_) return false;
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
            if (successor_) QCoreApplication::sendEvent(successor_, event);
            return true;
        default:
            return false;
    }
}

void show_lines_in_ended_terminal(TerminalView& view, const std::string& text, const std::string& last) {
    bool at_line_start = false;
    {
        SharedEmulator& shared = *view.terminal().term();
        std::lock_guard lock(shared.mutex);
        at_line_start = shared.emulator.cursor().point.column == 0;
    }
    // Lines of their own in bold, whatever the shell left behind; the cursor hidden and
    // left at the end of the last: a line break after it would scroll it out of a pane
    // one row high.
    const std::string bold = "\x1b[0m\x1b[K\x1b[1m";
    view.terminal().process(std::string(at_line_start ? "\r" : "\r\n") + bold + text + "\x1b[0m\r\n" + bold +
                            "\x1b[?7l" + last + "\x1b[?7h\x1b[0m\x1b[?25l");
    view.notify();
}

}  // namespace korvid
