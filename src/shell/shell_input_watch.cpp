#include "shell/shell_input_watch.h"

#include "terminal-view/input/input.h"
#include "terminal-view/widgets/view.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <mutex>
#include <sys/wait.h>

#include <cstring>

namespace korvid {

namespace {

// A key that reaches the shell: one with a name or a text; modifiers alone have neither.
bool is_typing(const QKeyEvent& key) {
    return !key.text().isEmpty() || !key_name_for_qt_key(key.key()).empty();
}

bool is_plain_enter(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    return !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

ShellInputWatch::ShellInputWatch(TerminalView* view) : QObject(view) {
    view->installEventFilter(this);
}

ShellInputWatch* ShellInputWatch::of(const TerminalView* view) {
    return view ? view->findChild<ShellInputWatch*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ShellInputWatch::hold(std::function<void()> restart) {
    restart_ = std::move(restart);
}

bool ShellInputWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent()) return false;
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto& key = static_cast<const QKeyEvent&>(*event);
            if (restart_ && is_plain_enter(key)) {
                // Later: the restart replaces this view.
                QMetaObject::invokeMethod(QCoreApplication::instance(), restart_, Qt::QueuedConnection);
                return true;
            }
            if (is_typing(key)) typed_ = true;
            break;
        }
        case QEvent::InputMethod:
            if (!static_cast<const QInputMethodEvent&>(*event).commitString().isEmpty()) typed_ = true;
            break;
        case QEvent::Drop:
            typed_ = true;
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<const QMouseEvent&>(*event).button() == Qt::MiddleButton) typed_ = true;
            break;
        default:
            break;
    }
    return false;
}

std::string ended_shell_line(std::optional<int> wait_status) {
    const std::string enter = "; Enter starts it again.";
    if (wait_status && WIFEXITED(*wait_status))
        return "The shell ended with status " + std::to_string(WEXITSTATUS(*wait_status)) + enter;
    if (wait_status && WIFSIGNALED(*wait_status)) {
        const int sig = WTERMSIG(*wait_status);
        const char* name = ::strsignal(sig);  // UI thread only
        return "The shell ended on signal " + std::to_string(sig) + (name ? std::string(" (") + name + ")" : "") +
               enter;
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
