#pragma once
// The main area of a main window, right of the sidebar: a header with the
// workspace's title and commands, the update banner when one is due, the
// notice of a run that saves nothing, and a body showing (first that applies)
// the settings page, an empty state, the parked view, or the workspace's
// terminals in its layout.
//
// The window's root view keeps one PanesView and calls render_panes() at each
// of its renders. Everything shown comes from the snapshot; clicks reach the
// application state only through the listener glue.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "theme/theme.h"
#include "ui/glue/window_snapshot.h"

class QLabel;

namespace korvid {

class AppState;
class IconButton;
class ElidedLabel;
class LayoutButton;
class LayoutPicker;
class PaneEditor;
class PaneGrid;
class PaneWidget;
class ParkedView;
class UpdateBanner;
class StoreNotice;
class EmptyState;

// How the settings page fills the body while it is open. `create` makes the
// page once per main area; `render` brings it in line at each render. Until
// one is registered the body stays empty while the settings are open.
struct SettingsPageHook {
    std::function<QWidget*(QWidget* parent)> create;
    std::function<void(QWidget* page, const WindowSnapshot& snapshot, const Theme& theme, AppState& state)>
        render;
};
void set_settings_page_hook(SettingsPageHook hook);

// The "No workspaces" / "No terminals" state with its one action.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(QWidget* parent = nullptr);
    // no_workspace: the window holds no workspace (else: the workspace has no panes).
    void set(bool no_workspace, const Theme& theme, AppState& state);
    QString title() const;
    QString explanation() const;

private:
    class IconView* icon_;
    QLabel* title_;
    QLabel* explanation_;
    class Button* action_;
};

class PanesView : public QWidget {
    Q_OBJECT
public:
    explicit PanesView(QWidget* parent = nullptr);
    ~PanesView() override;

    void render(WindowSnapshot snapshot, const Theme& theme, AppState& state);

    // The pieces, for the root view and tests.
    PaneGrid* grid() const { return grid_; }
    PaneWidget* pane_widget(const std::string& pane_id) const;
    PaneEditor* editor() const { return editor_.get(); }
    LayoutPicker* picker() const { return picker_.get(); }
    QWidget* settings_page() const { return settings_page_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void render_header(const WindowSnapshot& s, const Theme& theme, AppState& state);
    void render_body(const WindowSnapshot& s, const Theme& theme, AppState& state);
    void render_panes_body(const Workspace& ws, const WindowSnapshot& s, const Theme& theme, AppState& state);
    void render_overlays(const WindowSnapshot& s, const Theme& theme, AppState& state);
    void show_only(QWidget* w);
    void place_body();
    void drop_pane_widgets_except(const std::set<std::string>& keep);

    Theme theme_;
    QPointer<AppState> state_;

    QWidget* header_;
    IconButton* show_sidebar_;
    ElidedLabel* title_;
    ElidedLabel* parked_;
    QWidget* right_group_;
    QWidget* layout_box_;
    LayoutButton* layout_button_;
    IconButton* new_terminal_;
    UpdateBanner* banner_;
    StoreNotice* store_notice_;
    QWidget* body_;
    EmptyState* empty_;
    ParkedView* parked_view_;
    PaneGrid* grid_;
    QWidget* settings_page_ = nullptr;

    std::map<std::string, PaneWidget*> pane_widgets_;
    std::unique_ptr<PaneEditor> editor_;
    std::unique_ptr<LayoutPicker> picker_;
    // Presses already handled by the pane activation filter (a press that
    // travels up to the parents passes the filter again).
    quint64 last_press_timestamp_ = 0;
    QPointF last_press_global_;
};

// Renders the main area of one window from its snapshot.
void render_panes(PanesView& area, WindowSnapshot snapshot, const Theme& theme, AppState& state);

}  // namespace korvid
