#pragma once
// The running application: the one AppState, the application-wide actions,
// the main windows, the quit path and the quit hook.
//
// Quitting always goes one way, whatever asks for it (the Quit action, the
// last main window closing, a signal, the desktop ending the session): the
// state is marked as quitting first, so windows that close meanwhile keep
// their workspaces, then the event loop ends and the quit hook refreshes the
// working folders, stops every shell and writes the store, once.

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "resources/pop_out_kind.h"
#include "ui/glue/bounds_fit.h"
#include "ui/root/actions.h"

namespace korvid {

class AppState;
class MainWindow;

class App : public QObject {
    Q_OBJECT
public:
    // Takes `state` over (it becomes a child of the App).
    explicit App(AppState* state, QObject* parent = nullptr);
    ~App() override;

    // The App that owns a state, if any.
    static App* of(const AppState& state);

    AppState& state() const;
    const AppActions& actions() const { return *actions_; }

    // Opens one window per window id the workspaces use ("main" first, "main"
    // alone when there are none), then activates the first one. Quits when
    // none could be opened.
    void open_windows();

    // Opens the main window of an id. Returns null, after one line on stderr,
    // when the window could not be opened; its id is then not among the open
    // windows and, when no main window is left, the application quits.
    MainWindow* open_main_window(const std::string& window_id);

    // Where a main window without a usable saved rectangle opens: 1280 x 800
    // centred on the primary display when no main window is open, else
    // cascaded from the current window (see cascade_from).
    Placement default_placement() const;

    std::vector<MainWindow*> main_windows() const;
    MainWindow* main_window(const std::string& window_id) const;

    // The quit path: mark the state as quitting, then end the event loop.
    void quit();
    // The quit hook: runs once, after the event loop has been asked to end.
    void shutdown();
    int shutdown_count() const { return shutdown_count_; }

    // A main window closed: forget it (its workspaces move to the first window
    // left, unless quitting); with none left, quit.
    void main_window_closed(const std::string& window_id);

    // Test seams: make opening a window fail for some ids; replace the pop-out opener.
    void set_open_failure(std::function<bool(const std::string&)> fails) { open_fails_ = std::move(fails); }
    void set_pop_out_opener(std::function<void(AppState&, PopOutKind)> open) {
        open_pop_out_ = std::move(open);
    }

    // Runs an application-wide action.
    void run_action(ActionId id);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void new_window();
    class DestroyedWindows;

    QPointer<AppState> state_;
    AppActions* actions_ = nullptr;
    std::vector<QPointer<MainWindow>> windows_;
    std::function<bool(const std::string&)> open_fails_;
    std::function<void(AppState&, PopOutKind)> open_pop_out_;
    DestroyedWindows* destroyed_windows_ = nullptr;
    bool started_ = false;
    int shutdown_count_ = 0;
};

// SIGTERM, SIGINT and SIGHUP quit through the quit path: the handler writes
// one byte into a pipe that the event loop watches. The handlers go in first
// thing, so a signal during start-up is kept until the App can act on it.
void install_quit_signal_handlers();
void install_quit_signals(App& app);

// What the desktop knows korvid by, set once the QApplication exists: the application
// name (the class of its X11 windows), the desktop file name "korvid" (its Wayland app
// id; both match the desktop entry korvid.desktop) and the brand icon, which every
// window (main windows, pop-outs, dialogs) shows.
void set_up_application_identity();

// The whole start-up: fonts, theme, the state, the update checks, actions,
// menus, the quit hook, the windows. The App lives until the QApplication goes.
App* run_app();

}  // namespace korvid
