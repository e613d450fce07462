#pragma once
// The root view of a main window: it renders the window from the AppState
// after every change, keeps the title, the keyboard focus and the current
// window in step, owns the text fields of the inline editors and runs the
// five window-level actions.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/subscription.h"
#include "ui/glue/window_snapshot.h"
#include "ui/root/actions.h"

namespace korvid {

class AppState;
class MainWindow;
class TerminalView;
class SidebarView;
class PanesView;
class TextInput;
class Backdrop;
class RenderScheduler;
struct TextInputEvent;

// The window title for a workspace name and a terminal title: "Work · vim",
// or the name alone when the terminal title is blank.
QString window_title_for(const QString& workspace_name, const QString& terminal_title);

// Takes the pending focus request when it names a pane of a workspace of
// `window_id`; leaves it for the window that shows the pane otherwise.
std::optional<std::string> take_focus_request(AppState& state, const std::string& window_id);

class Root : public QWidget {
    Q_OBJECT
public:
    Root(MainWindow* window, std::string window_id, AppState& state);
    ~Root() override;

    const std::string& window_id() const { return window_id_; }

    // Renders once at the end of this turn, however often it is asked.
    void schedule_render();
    bool render_pending() const { return render_pending_; }
    void render();
    // Renders what a pane taking the keys needs (its pane and the focus) now; the rest
    // (the sidebar) at the end of this turn, before the window paints.
    void render_keys_first();

    // Sets the window title from the active workspace and its terminal when it changed.
    void update_title();
    const QString& last_title() const { return last_title_; }
    int title_sets() const { return title_sets_; }

    // The five window-level actions: the window becomes current first.
    void run_action(ActionId id);

    // The snapshot of the latest render.
    const WindowSnapshot& snapshot() const { return snapshot_; }
    // Renders of the whole window, and renders of the keys' part alone.
    int render_count() const { return render_count_; }
    int keys_first_renders() const { return keys_first_renders_; }

    // The inline editors' fields while this window has them (tests, and the views).
    TextInput* rename_input() const;
    TextInput* pane_name_input() const;
    TextInput* pane_note_input() const;
    TextInput* settings_input(const std::string& field_id) const;
    bool has_backdrop() const { return !backdrop_.isNull(); }

    // The window became active, or it moved or resized.
    void on_window_activated();
    void on_window_bounds_changed();

private:
    struct RenameField {
        EditTarget target;
        QPointer<TextInput> input;
        Subscription subscription;
    };
    struct PaneEditorFields {
        std::string pane_id;
        QPointer<TextInput> name, note;
        Subscription name_subscription, note_subscription;
    };
    struct SettingsField {
        QPointer<TextInput> input;
        Subscription subscription;
    };

    void on_focus_changed(QWidget* old, QWidget* now);
    // When the window is active and nothing visible in it has the keyboard focus, the
    // active workspace's active pane takes it (never from another window or a field).
    void focus_active_pane_if_unfocused();
    // Gives the keys to the active workspace's active pane when the window shows it; else
    // takes them from `instead_of`, when it has them.
    void focus_active_pane(QWidget* instead_of);
    // Whether the pane is the active pane of the workspace that holds it.
    bool is_active_pane(const std::string& pane_id) const;
    // Whether one of the window's text fields has the keys.
    bool editing_text() const;
    void schedule_focus_check();
    void sync_rename_editor();
    void sync_pane_editor();
    void sync_settings_inputs();
    void sync_backdrop();
    void on_rename_event(const TextInputEvent& e);
    void on_pane_editor_event(const std::string& pane_id, bool name_field, const TextInputEvent& e);
    void on_settings_event(const std::string& field_id, const TextInputEvent& e);
    void build_snapshot();
    // The whole window, or (with_sidebar false) all but the sidebar.
    void render_window(bool with_sidebar);
    TerminalView* view_of(const std::string& pane_id) const;
    // A new terminal of the pane replaced its held terminal or its notice: the pane shows it.
    void place_new_terminal(const std::string& pane_id);
    // What takes a pane's keys: its terminal view, else the notice of a pane whose
    // shell could not start (while the window shows it).
    QWidget* key_target_of(const std::string& pane_id) const;
    // The pane whose terminal view (or notice) holds `widget`.
    std::optional<std::string> pane_of(const QWidget* widget) const;
    // The pane without a shell whose notice is `widget`.
    std::optional<std::string> notice_pane_of(const QWidget* widget) const;

    MainWindow* window_;
    std::string window_id_;
    QPointer<AppState> state_;
    QString last_title_;
    int title_sets_ = 0;
    int render_count_ = 0;
    int keys_first_renders_ = 0;
    bool render_pending_ = false;
    // The state's revision the last render took in.
    quint64 rendered_revision_ = 0;
    RenderScheduler* focus_check_ = nullptr;  // once per turn, after a focus change
    bool giving_focus_ = false;               // korvid itself gives a pane the keys
    // The pane a render is giving the keys to, already drawn as focused by that render.
    std::optional<std::string> focus_rendered_;
    // What the latest render showed: the settings page, and the active workspace.
    std::pair<bool, std::optional<std::string>> shown_page_;
    WindowSnapshot snapshot_;

    Subscription app_state_observer_;
    Subscription resources_observer_;
    Subscription theme_observer_;
    Subscription focus_observer_;
    Subscription replaced_observer_;
    // The terminal whose title the window shows: its renders bring title changes.
    QPointer<TerminalView> title_view_;
    QMetaObject::Connection title_view_changed_;

    std::optional<RenameField> rename_editor_;
    std::optional<PaneEditorFields> pane_editor_;
    std::map<std::string, SettingsField> settings_inputs_;
    QPointer<TextInput> focus_input_;  // a new field to focus once it is placed
    QPointer<Backdrop> backdrop_;

    SidebarView* sidebar_ = nullptr;
    PanesView* panes_ = nullptr;
};

}  // namespace korvid
