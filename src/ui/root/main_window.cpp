/*
 * Builds a top-level window around a Root, placing it from the saved or fallback bounds before it
 * is shown. Menu actions pass through a guarded callback to the root, and moves, resizes and state
 * changes reach it as bounds to store. Closing detaches the terminal views first, then tells the
 * App.
 */
#include "ui/root/main_window.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "state/app_state.h"
#include "terminal-view/widgets/view.h"
#include "ui/root/actions.h"
#include "ui/root/app.h"
#include "ui/root/root.h"

namespace korvid {

MainWindow::MainWindow(App& app, AppState& state, std::string window_id, const Placement& fallback)
    : app_(&app), state_(&state), window_id_(std::move(window_id)) {
    setObjectName("main-window");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("korvid");

    // Where it opens, decided before it is shown.
    std::optional<WindowBounds> saved;
    if (auto it = state.store.window_bounds.find(window_id_); it != state.store.window_bounds.end())
        saved = it->second;
    // Never larger than the usable part of the display it opens on.
    const Placement fit = bounds_fit_displays(saved, fallback);
    const Placement at = fit_into_area(fit, available_area_for(fit));
    setGeometry(QRect(qRound(at.x), qRound(at.y), qRound(at.width), qRound(at.height)));
    // Set after the geometry, so the rectangle above stays the one to return to when the user
    // leaves maximized.
    if (at.maximized) setWindowState(windowState() | Qt::WindowMaximized);

    QPointer<MainWindow> self(this);
    // root_ is read when an action runs, not here, where it is still null.
    actions_ = new WindowActions(this, [self](ActionId id) {
        if (self && self->root_) self->root_->run_action(id);
    });
    build_menus(*menuBar(), app.actions(), *actions_);
    root_ = new Root(this, window_id_, state);
    setCentralWidget(root_);
}

MainWindow::~MainWindow() {
    // Covers a window destroyed without a close event. Qt deletes child widgets in the base
    // destructor, after this body.
    release_terminal_views();
}

void MainWindow::release_terminal_views() {
    for (TerminalView* v : findChildren<TerminalView*>()) {
        v->hide();
        v->setParent(nullptr);
    }
}

WindowBounds MainWindow::stored_bounds() const {
    const bool maximized = isMaximized();
    const QRect r = maximized ? normalGeometry() : geometry();
    return WindowBounds{double(r.x()), double(r.y()), double(r.width()), double(r.height()), maximized};
}

void MainWindow::remember_bounds() {
    // The constructor's setWindowState can get here through changeEvent before root_ exists.
    if (closed_ || !root_) return;
    root_->on_window_bounds_changed();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // A main window never refuses to close.
    e->accept();
    if (closed_) return;
    // Set before the views go, so later move or resize events store nothing and a second close
    // reports nothing.
    closed_ = true;
    release_terminal_views();
    if (app_) app_->main_window_closed(window_id_);
}

void MainWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Sent on losing activation too; the root checks which it was.
    if (e->type() == QEvent::ActivationChange && root_) root_->on_window_activated();
    if (e->type() == QEvent::WindowStateChange) remember_bounds();
}

void MainWindow::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    remember_bounds();
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    remember_bounds();
}

bool open_main_window(AppState& state, const std::string& window_id) {
    App* app = App::of(state);
    return app && app->open_main_window(window_id) != nullptr;
}

}  // namespace korvid
