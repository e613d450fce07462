/*
 * Opens the monitor windows and passes their geometry to the application state. open_pop_out()
 * first looks in state.popouts and reuses a live window; otherwise it builds the view, applies the
 * kind's parameters, places the window and shows it. Only a window that got a platform handle is
 * given a BoundsObserver and recorded. From then on its moves, resizes and state changes go
 * through window_bounds_of() to remember_bounds(), under the same pop_out_name() key that
 * place_window() uses for its lookup.
 */
#include "ui/monitors/pop_out.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <string>

#include "state/app_state.h"
#include "ui/glue/bounds_fit.h"
#include "ui/glue/glue.h"
#include "ui/monitors/monitor_view.h"
#include "ui/monitors/processes_view.h"

namespace korvid {

namespace {

// Indexed by the numeric value of PopOutKind, so the rows must stay in the enum's order. The
// columns follow PopOutParams: title, width, height, minimum width, minimum height.
constexpr std::array<PopOutParams, 7> kParams{{
    {"Resources summary", 340, 700, 240, 360},
    {"CPU", 320, 190, 240, 150},
    {"CPU and RAM", 320, 210, 240, 170},
    {"RAM", 320, 190, 240, 150},
    {"Disk I/O", 320, 210, 240, 170},
    {"Network I/O", 320, 210, 240, 170},
    {"Processes", 480, 560, 240, 280},
}};

// Stores the window's rectangle under the kind's name after every move and
// resize, for as long as the window lives.
class BoundsObserver : public QObject {
public:
    // The window is the parent, so it deletes the observer along with itself and the caller keeps
    // no pointer.
    BoundsObserver(QWidget* window, AppState& state, std::string key)
        : QObject(window), state_(&state), key_(std::move(key)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowStateChange:
                if (state_)
                    state_->remember_bounds(true, key_, window_bounds_of(*static_cast<QWidget*>(watched)));
                break;
            default:
                break;
        }
        // The event is never consumed, because the window still has to handle it.
        return false;
    }

private:
    QPointer<AppState> state_;
    std::string key_;
};

void place_window(QWidget& window, PopOutKind kind, const PopOutParams& p, const AppState& state) {
    std::optional<WindowBounds> saved;
    const auto& stored = state.store.widget_bounds;
    if (auto it = stored.find(pop_out_name(kind)); it != stored.end()) saved = it->second;
    // Never larger than the usable part of the display it opens on.
    const Placement fit = bounds_fit_displays(saved, centred_default(p.width, p.height));
    const Placement at = fit_into_area(fit, available_area_for(fit));
    // Wayland ignores the position; the size still applies.
    window.setGeometry(QRect(int(at.x), int(at.y), int(at.width), int(at.height)));
    // The windowed rectangle is set first, so that leaving the maximized state has a size to
    // return to.
    if (at.maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

}  // namespace

PopOutParams pop_out_params(PopOutKind kind) {
    return kParams[static_cast<std::size_t>(kind)];
}

WindowBounds window_bounds_of(const QWidget& window) {
    const bool maximized = window.isMaximized();
    // While maximized, geometry() is the enlarged rectangle, and storing that would lose the size
    // to restore.
    const QRect r = maximized ? window.normalGeometry() : window.geometry();
    return WindowBounds{double(r.x()), double(r.y()), double(r.width()), double(r.height()), maximized};
}

void open_pop_out(AppState& state, PopOutKind kind) {
    // An entry whose pointer is null counts as closed, and a new window is made.
    if (auto it = state.popouts.find(kind); it != state.popouts.end() && it->second) {
        QWidget* open = it->second;
        // Minimised, it comes back as it was before (windowed or maximised), in front.
        if (open->isMinimized()) open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    const PopOutParams p = pop_out_params(kind);
    const bool on_top = state.store.settings.resources.popout_always_on_top;

    QWidget* window = nullptr;
    if (kind == PopOutKind::Processes)
        window = new ProcessesView(state);
    else
        window = new MonitorView(state, state.resources, kind);
    // Set before show(), since changing the flags of a visible widget hides it.
    window->setWindowFlags(on_top ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromUtf8(p.title));
    window->setMinimumSize(p.min_width, p.min_height);
    place_window(*window, kind, p, state);
    window->show();
    // Without a platform window it never opened: dropped without a message.
    if (!window->windowHandle() || !window->windowHandle()->handle()) {
        delete window;
        return;
    }
    fit_frame_once_shown(*window);
    // Attached after show(), so moves and resizes delivered while the window opens are not passed
    // on.
    new BoundsObserver(window, state, std::string(pop_out_name(kind)));
    remember_pop_out_window(state, kind, window);
}

}  // namespace korvid
