#include "ui/root/app.h"

#include <fcntl.h>
#include <unistd.h>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSocketNotifier>
#include <QSvgRenderer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "assets/assets.h"
#include "assets/fonts.h"
#include "model/store_file.h"
#include "state/app_state.h"
#include "state/construction.h"
#include "theme/appearance.h"
#include "theme/global_theme.h"
#include "ui/glue/dialogs.h"
#include "ui/glue/glue.h"
#include "ui/glue/platform.h"
#include "ui/parts/application_look.h"
#include "ui/root/main_window.h"

#include "ui/monitors/pop_out.h"
#include "ui/settings/settings_page.h"

namespace korvid {

namespace {

void default_pop_out_opener(AppState& state, PopOutKind kind) {
    open_pop_out(state, kind);
}

constexpr double kDefaultWidth = 1280, kDefaultHeight = 800;

// What a DestroyNotify event of the X protocol carries (type 17; the window is the
// one destroyed, event the window that was told).
struct XDestroyNotify {
    std::uint8_t response_type;
    std::uint8_t pad;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint32_t window;
};
constexpr std::uint8_t kXDestroyNotify = 17;

Placement placement_of(const MainWindow& w) {
    const WindowBounds b = w.stored_bounds();
    return Placement{float(b.x), float(b.y), float(b.width), float(b.height), false};
}

}  // namespace

// Another X client may destroy one of korvid's windows (the window manager's "kill", a
// script). Qt then keeps the widget as if it were still open, and korvid would run on
// with no window and live shells: a destroyed window is treated like a closed one.
class App::DestroyedWindows : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const XDestroyNotify*>(message);
        if ((e->response_type & 0x7f) != kXDestroyNotify || e->event != e->window) return false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->internalWinId() != WId(e->window)) continue;
            // Later: the platform is still delivering this event.
            QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }
};

App::App(AppState* state, QObject* parent)
    : QObject(parent), state_(state), open_pop_out_(default_pop_out_opener) {
    state->setParent(this);
    // The pane grid shows the settings page in its body while a window has it open.
    register_settings_page();
    actions_ = new AppActions([this](ActionId id) { run_action(id); }, this);
    // The quit hook. aboutToQuit comes once per run of the event loop.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &App::shutdown);
    // Presses make their window current before anything inside acts on them,
    // and a quit asked for by the platform keeps the windows' workspaces.
    qApp->installEventFilter(this);
    destroyed_windows_ = new DestroyedWindows;
    qApp->installNativeEventFilter(destroyed_windows_);
    // Addresses opened through Qt (a terminal's link click, the product page) open the
    // way the glue opens them.
    new DesktopUrlRoute(this);
}

App::~App() {
    if (QCoreApplication* a = QCoreApplication::instance()) {
        a->removeEventFilter(this);
        a->removeNativeEventFilter(destroyed_windows_);
    }
    delete destroyed_windows_;
    // Windows go first: they hand their terminal views back before the state
    // (which owns the terminals) goes.
    for (auto& w : windows_) {
        if (!w) continue;
        w->release_terminal_views();
        delete w.data();
    }
    windows_.clear();
}

AppState& App::state() const {
    return *state_;
}

App* App::of(const AppState& state) {
    return qobject_cast<App*>(state.parent());
}

void App::open_windows() {
    if (!state_) return;
    for (const std::string& id : state_->window_ids()) open_main_window(id);
    started_ = true;
    if (state_->open_windows.empty()) {
        quit();
        return;
    }
    if (MainWindow* first = main_window(state_->open_windows.front())) {
        first->raise();
        first->activateWindow();
    }
}

MainWindow* App::open_main_window(const std::string& window_id) {
    if (!state_) return nullptr;
    if (MainWindow* open = main_window(window_id)) {
        open->raise();
        open->activateWindow();
        return open;
    }
    MainWindow* window = nullptr;
    if (!(open_fails_ && open_fails_(window_id))) {
        window = new MainWindow(*this, *state_, window_id, default_placement());
        window->show();
        fit_frame_once_shown(*window);
        // The platform window exists once shown; without it the window never opened.
        if (!window->windowHandle() || !window->windowHandle()->handle()) {
            window->release_terminal_views();
            delete window;
            window = nullptr;
        }
    }
    if (!window) {
        std::fprintf(stderr, "could not open the window %s\n", window_id.c_str());
        std::fflush(stderr);
        // The id may have been registered by whoever asked for the window.
        const bool any_left = state_->window_closed(window_id);
        if (started_ && !any_left) quit();
        return nullptr;
    }
    register_main_window(*state_, window_id);
    windows_.push_back(window);
    state_->notify();  // other windows list this one in their menus
    return window;
}

Placement App::default_placement() const {
    std::vector<Placement> open;
    for (MainWindow* w : main_windows()) open.push_back(placement_of(*w));
    if (open.empty()) return centred_default(kDefaultWidth, kDefaultHeight);
    // Cascade from the current window, or from the last one opened.
    const MainWindow* from = main_window(state_->current_window);
    if (!from) from = main_windows().back();
    const Placement start = placement_of(*from);
    DisplayRect area = available_area_at(start.x + start.width / 2, start.y + start.height / 2);
    // Rectangles here are the windows' insides; the frame (title bar and
    // borders, taken from the current window) must stay in the area too.
    const QRect inner = from->geometry(), outer = from->frameGeometry();
    if (area.width > 0 && area.height > 0 && outer.contains(inner)) {
        const double left = inner.left() - outer.left(), top = inner.top() - outer.top();
        area.x += left;
        area.y += top;
        area.width -= left + (outer.right() - inner.right());
        area.height -= top + (outer.bottom() - inner.bottom());
    }
    return cascade_from(start, open, area);
}

std::vector<MainWindow*> App::main_windows() const {
    std::vector<MainWindow*> out;
    for (const auto& w : windows_)
        if (w) out.push_back(w.data());
    return out;
}

MainWindow* App::main_window(const std::string& window_id) const {
    for (const auto& w : windows_)
        if (w && w->window_id() == window_id) return w.data();
    return nullptr;
}

void App::quit() {
    if (state_) state_->quitting = true;
    // exit() rather than quit(): Qt's quit() asks every window to close
    // first, and a window that refused would keep korvid running.
    QCoreApplication::exit(0);
}

void App::shutdown() {
    if (shutdown_count_ > 0 || !state_) return;
    ++shutdown_count_;
    state_->quitting = true;
    // Where the windows are now, in case the platform never reported a move.
    for (MainWindow* w : main_windows())
        if (w->isVisible()) state_->remember_bounds(false, w->window_id(), w->stored_bounds());
    shutdown_app_state(*state_);
}

void App::main_window_closed(const std::string& window_id) {
    std::erase_if(windows_, [&](const QPointer<MainWindow>& w) { return !w || w->window_id() == window_id; });
    if (!state_) return;
    const bool any_left = state_->window_closed(window_id);
    if (!any_left && !state_->quitting) quit();
}

void App::run_action(ActionId id) {
    if (!state_) return;
    if (auto kind = pop_out_kind_of(id)) {
        if (open_pop_out_) open_pop_out_(*state_, *kind);
        return;
    }
    switch (id) {
        case ActionId::Quit:
            quit();
            break;
        case ActionId::NewWindow:
            new_window();
            break;
        default:
            break;  // window-level actions belong to the windows
    }
}

void App::new_window() {
    const std::string id = state_->next_window_id();
    state_->register_window(id);
    state_->new_workspace_in_window(id);
    open_main_window(id);
}

bool App::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType() && state_) {
        if (auto* window = qobject_cast<MainWindow*>(static_cast<QWidget*>(watched)->window()))
            make_window_current(*state_, window->window_id());
    } else if (e->type() == QEvent::Quit && watched == qApp && state_) {
        state_->quitting = true;  // the platform ends the session: windows keep their workspaces
    }
    return QObject::eventFilter(watched, e);
}

// ---- signals ----

namespace {

int g_signal_pipe[2] = {-1, -1};

void on_quit_signal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void install_quit_signal_handlers() {
    if (g_signal_pipe[0] >= 0) return;
    if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("could not watch for quit signals");
        return;
    }
    struct sigaction sa {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

namespace {

// Calls on_signal on `owner`'s thread after each quit signal while `owner` lives.
void watch_quit_signals(QObject* owner, std::function<void()> on_signal) {
    install_quit_signal_handlers();
    if (g_signal_pipe[0] < 0) return;
    // A signal that came before this point is waiting in the pipe.
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [on_signal = std::move(on_signal)] {
        char buf[64];
        while (::read(g_signal_pipe[0], buf, sizeof buf) > 0) {
        }
        on_signal();
    });
}

}  // namespace

void install_quit_signals(App& app) {
    QPointer<App> weak(&app);
    watch_quit_signals(&app, [weak] {
        if (weak) weak->quit();
    });
}

// ---- start-up ----

namespace {

// The sizes the brand icon is drawn at: what task bars, window switchers and title bars ask for.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128};

// The brand icon (the same file the desktop entry's icon is installed from), drawn once
// per size: no image plugin is needed to show it.
QIcon brand_icon() {
    QIcon icon;
    const std::optional<QByteArray> svg = embedded_resource("brand/korvid.svg");
    if (!svg) return icon;
    QSvgRenderer renderer(*svg);
    if (!renderer.isValid()) return icon;
    for (int size : kIconSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// The store's lock, held until the process ends.
StoreLock g_store_lock;

// How long a relaunch after an update waits for the korvid it replaces to be gone.
constexpr int kRelaunchLockWaitMs = 10000;

// Another korvid runs on this store: say so and end without touching it.
void refuse_second_start(const std::filesystem::path& dir) {
    std::fprintf(stderr, "korvid is already running (its store is %s)\n", (dir / kStoreFileName).c_str());
    std::fflush(stderr);
    auto* box =
        new QMessageBox(QMessageBox::Information, "korvid", "korvid is already running.", QMessageBox::Ok);
    box->setObjectName("already-running");
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The korvid that runs may have windows that stay on top (its pop-outs), centred where
    // this box opens: it stays on top too, or it could open hidden under them and this
    // process would wait for a box nobody sees.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    watch_quit_signals(box, [] { QCoreApplication::exit(1); });
    box->show();
    bring_to_front(*box);
}

}  // namespace

void set_up_application_identity() {
    QApplication::setApplicationName("korvid");
    QGuiApplication::setDesktopFileName("korvid");
    QApplication::setWindowIcon(brand_icon());
}

App* run_app() {
    const std::filesystem::path dir = state_dir();
    // One korvid per store. The relaunch after an update may start while the
    // korvid it replaces is still ending, so it waits a while for the lock.
    const bool relaunch = !qEnvironmentVariableIsEmpty("KORVID_RELAUNCH");
    StoreLock::Outcome lock = StoreLock::acquire(dir, relaunch ? kRelaunchLockWaitMs : 0);
    if (lock.kind == StoreLock::Outcome::Busy) {
        refuse_second_start(dir);
        return nullptr;
    }
    // A folder without locks still gets its store: saving reports what else fails.
    g_store_lock = std::move(lock.lock);
    register_fonts();
    // What Qt draws for korvid (menus, scroll bars, dialogs) takes the theme's colours.
    follow_theme_in_application_look();
    // One read: the theme is chosen from it before any window exists, then
    // the state takes it over.
    LoadedStore loaded = load_store_in(dir);
    install_theme(Theme::for_mode(loaded.data.settings.appearance.theme, window_appearance()));
    AppState* state = create_app_state(std::move(loaded), dir, {}, nullptr);
    state->start_update_scheduler();
    auto* app = new App(state, qApp);
    install_quit_signals(*app);
    app->open_windows();
    return app;
}

}  // namespace korvid
