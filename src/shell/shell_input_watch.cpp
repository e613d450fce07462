#include "shell/shell_input_watch.h"

#include "terminal-view/widgets/view.h"

#include <sys/wait.h>
#include <QCoreApplication>
#include <mutex>

#include <cstring>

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
    if (input_counts_now()) typed_ = true;
    return true;
}

bool ShellInputWatch::input_counts_now() const {
    // Echoed keys typed ahead are no output of the shell's. A shell that fails at once
    // shows why and ends a moment later, on a busy machine many moments later: keys
    // that come in between were typed before the user could read it. Input that reaches
    // a shell whose output has ended (it is on its way out) asks nothing of it.
    const auto& shown = view_->own_output_shown_at();
    return shown && std::chrono::steady_clock::now() - *shown >= output_seen_after_ && !view_->output_ended();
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

std::string ended_shell_line(std::optional<int> wait_status) {
    const std::string enter = "; Enter starts it again.";
    if (wait_status && WIFEXITED(*wait_status))
        return "The shell ended with status " + std::to_string(WEXITSTATUS(*wait_status)) + enter;
    if (wait_status && WIFSIGNALED(*wait_status)) {
        const int sig = WTERMSIG(*wait_status);
        const char* name = ::strsignal(sig);  // UI thread only
        return "The shell ended on signal " + std::to_string(sig) +
               (name ? std::string(" (") + name + ")" : "") + enter;
    }
    return "The shell ended" + enter;
}

void show_line_in_ended_terminal(TerminalView& view, const std::string& line) {
    bool at_line_start = false;
    {
        SharedEmulator& shared = *view.terminal().term();
        std::lock_guard lock(shared.mutex);
        at_line_start = shared.emulator.cursor().point.column == 0;
    }
    // A line of its own in bold, whatever the shell left behind; the cursor hidden and
    // left at its end: a line break after it would scroll it out of a pane one row high.
    view.terminal().process(std::string(at_line_start ? "\r" : "\r\n") + "\x1b[0m\x1b[K\x1b[1m" + line +
                            "\x1b[0m\x1b[?25l");
    view.notify();
}

}  // namespace korvid
