/*
 * Turns a launch plan into a running shell process and a terminal view joined to it. The plan is
 * worked out first, then the process is started, then the view takes over the process's writer and
 * reader, and the resize and exit callbacks are attached last. Both results leave in one
 * LiveTerminal, which can be moved and retires its view with a deferred delete.
 */
#include "shell/spawn_shell.h"

#include "shell/launch_plan.h"
#include "shell/shell_process.h"
#include "terminal-view/widgets/view.h"

#include <QCoreApplication>
#include <memory>

namespace korvid {

LiveTerminal::LiveTerminal(TerminalView* view, ChildProcess child) : view_(view), child_(std::move(child)) {}

LiveTerminal::LiveTerminal(LiveTerminal&& other) noexcept
    : view_(std::exchange(other.view_, nullptr)), child_(std::move(other.child_)) {}

LiveTerminal& LiveTerminal::operator=(LiveTerminal&& other) noexcept {
    if (this != &other) {
        // The old view is retired before the new one is taken. Without the self check, assigning
        // an object to itself would drop the very view it should keep.
        drop_view();
        view_ = std::exchange(other.view_, nullptr);
        child_ = std::move(other.child_);
    }
    return *this;
}

LiveTerminal::~LiveTerminal() {
    drop_view();
}

TerminalView* LiveTerminal::view() const {
    return view_.data();
}

TerminalView* LiveTerminal::release_view() {
    TerminalView* view = view_.data();
    view_ = nullptr;
    return view;
}

void LiveTerminal::drop_view() {
    // Later, not now: the view may be the one whose handler is running (a key that
    // closed its own pane).
    if (view_) {
        view_->hide();
        view_->setParent(nullptr);
        view_->deleteLater();
    }
    view_ = nullptr;
}

Result<LiveTerminal> spawn_shell(const QString& program, const TerminalSettings& settings,
                                 TerminalConfig config, const QString& start_dir, const QString& state_dir,
                                 std::function<void()> exit_action, const Environment& own) {
    const ShellLaunch plan =
        plan_launch_of(program, settings.suggestions, own, start_dir, installed_zsh_finder(state_dir));
    // The size is read from config here because config is moved into the view below.
    Result<ShellProcess> started =
        start_shell_process(plan, PtySize{uint16_t(config.rows), uint16_t(config.cols), 0, 0});
    if (!started) return started.error();
    ShellProcess shell = std::move(started).value();

    // One handler per pane, shared with the exit callback; it runs the action deferred
    // so the pane is never closed from inside the view's own render.
    auto exit_handler = std::make_shared<std::function<void()>>(std::move(exit_action));
    auto* view = new TerminalView(std::move(shell.writer), std::move(shell.reader), std::move(config));
    if (view->start_error()) {
        // The text is copied before the delete, since it is reached through the view.
        const std::string why = *view->start_error();
        delete view;
        shell.child.kill();
        return Error(why);
    }
    view->option_as_meta = settings.option_as_meta;
    view->copy_on_select = settings.copy_on_select;
    view->on_resize(make_pty_resize_callback(shell.pty));
    view->on_exit([exit_handler] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [handler = exit_handler] {
                // Emptying the shared function before calling it makes the action run once: a
                // second queued call finds it empty and does nothing.
                if (auto action = std::exchange(*handler, nullptr)) action();
            },
            Qt::QueuedConnection);
    });
    return LiveTerminal(view, std::move(shell.child));
}

}  // namespace korvid
