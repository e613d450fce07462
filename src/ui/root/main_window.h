#pragma once
// One main window: its menus, its root view and what happens when it closes.

#include <QMainWindow>
#include <QPointer>
#include <string>

#include "model/store_data.h"
#include "ui/glue/bounds_fit.h"

namespace korvid {

class App;
class AppState;
class Root;
class WindowActions;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Opens at the rectangle saved for the id when it fits a display, else at `fallback`.
    MainWindow(App& app, AppState& state, std::string window_id, const Placement& fallback);
    ~MainWindow() override;

    const std::string& window_id() const { return window_id_; }
    Root* root() const { return root_; }
    WindowActions* actions() const { return actions_; }

    // The rectangle to store: the normal one while maximized.
    WindowBounds stored_bounds() const;

    // Gives the terminal views shown here back to nobody, so that closing the
    // window never deletes a running terminal.
    void release_terminal_views();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void remember_bounds();

    QPointer<App> app_;
    QPointer<AppState> state_;
    std::string window_id_;
    Root* root_ = nullptr;
    WindowActions* actions_ = nullptr;
    bool closed_ = false;
};

// Opens the main window of `window_id` for the running application that owns
// `state` (see App). Returns whether it opened; a window that cannot open
// writes "could not open the window {}" and leaves no trace in the open windows.
bool open_main_window(AppState& state, const std::string& window_id);

}  // namespace korvid
