/*
 * Turns clicks, drops and edits in the interface into calls on AppState, so that views need not
 * know which state changes a gesture involves. Many handlers only forward to one method. Those
 * that write to a Workspace or Pane directly must call schedule_save() themselves, and those that
 * flip a view flag call notify(). Ids are looked up at the time of the call, and the handlers that
 * do so ignore one that no longer exists. Folder dialogs and the file manager are reached through
 * platform_services().
 */
#include "ui/glue/glue.h"

#include <QPointer>
#include <filesystem>
#include <system_error>

#include "state/app_state.h"
#include "ui/glue/platform.h"

namespace korvid {

namespace {

// The error_code overload makes a path that cannot be examined count as no folder instead of
// throwing.
bool is_existing_folder(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

const Workspace* workspace_of_pane(const AppState& state, const std::string& pane_id) {
    for (const auto& w : state.workspaces())
        for (const auto& p : w.panes)
            if (p.id == pane_id) return &w;
    return nullptr;
}

// The pane's remembered folder when it still exists, else its workspace's, else none.
std::optional<std::string> pane_folder(const AppState& state, const std::string& pane_id) {
    // A pane that belongs to no workspace gets no folder, even if pane_cwds still has an entry for
    // it.
    const Workspace* w = workspace_of_pane(state, pane_id);
    if (!w) return std::nullopt;
    // For example, a remembered /work/app/build that has been deleted falls through to the
    // workspace folder /work/app if that one exists.
    if (auto it = state.store.pane_cwds.find(pane_id); it != state.store.pane_cwds.end())
        if (is_existing_folder(it->second)) return it->second;
    if (is_existing_folder(w->folder)) return w->folder;
    return std::nullopt;
}

}  // namespace

// ---- sidebar and pane area ----

void on_new_terminal_click(AppState& state) {
    state.new_terminal();
}
void on_new_workspace_click(AppState& state) {
    state.new_workspace();
}
void on_sidebar_toggle_click(AppState& state) {
    state.toggle_sidebar();
}
// Launching a workspace means taking it out of the parked state.
void on_launch_click(AppState& state, const std::string& workspace_id) {
    state.set_parked(workspace_id, false);
}
void activate_pane(AppState& state, const std::string& pane_id) {
    state.focus_pane(pane_id);
}

void on_pane_title_click(AppState& state, const std::string& pane_id) {
    state.begin_edit(EditTarget::EditPane(pane_id));
}

void on_close_pane_click(AppState& state, const std::string& pane_id) {
    state.close_pane(pane_id);
}

void on_pane_notice_enter(AppState& state, const std::string& pane_id) {
    state.retry_shell(pane_id);
}

void on_pane_drop(AppState& state, const std::string& dragged_pane_id, const std::string& target_pane_id) {
    // A pane dropped on itself is left alone, so an aborted drag does not start a swap.
    if (dragged_pane_id == target_pane_id) return;
    state.swap_panes(dragged_pane_id, target_pane_id);
}

void on_workspace_row_drop(AppState& state, const std::string& pane_id, const std::string& workspace_id) {
    state.move_pane(pane_id, workspace_id);
}

void on_layout_button_click(AppState& state) {
    state.toggle_popover(Popover::LayoutPicker());
}

void on_layout_choice_click(AppState& state, const std::string& workspace_id, LayoutKind layout) {
    state.close_popover();
    // The popover is already closed by now, so a choice for a workspace that has vanished still
    // dismisses the picker.
    Workspace* w = state.workspace_mut(workspace_id);
    if (!w) return;
    w->layout = layout;
    w->split.reset();  // the new layout starts from its own division
    state.schedule_save();
}

void on_divider_double_click(AppState& state, const std::string& workspace_id) {
    Workspace* w = state.workspace_mut(workspace_id);
    if (!w) return;
    // An empty split means that no ratio of the user's own is set; on_split_drag_move sets one
    // through set_split().
    w->split.reset();
    state.schedule_save();
}

void on_split_drag_move(AppState& state, const std::string& workspace_id, double ratio) {
    state.set_split(workspace_id, ratio);
}

void on_swatch_click(AppState& state, const std::string& pane_id, PaneColor color) {
    Pane* p = state.pane_mut(pane_id);
    if (!p) return;
    p->color = color;
    state.schedule_save();
}

// Resets the optional, so the pane has no colour of its own, as opposed to on_swatch_click, which
// stores one.
void on_no_color_click(AppState& state, const std::string& pane_id) {
    Pane* p = state.pane_mut(pane_id);
    if (!p) return;
    p->color.reset();
    state.schedule_save();
}

void on_ws_row_click(AppState& state, const std::string& workspace_id) {
    state.select_workspace(workspace_id);
}

void start_workspace_rename(AppState& state, const std::string& workspace_id) {
    state.begin_edit(EditTarget::RenameWorkspace(workspace_id));
}

void on_ws_dots_click(AppState& state, const std::string& workspace_id) {
    state.toggle_popover(Popover::WorkspaceMenu(workspace_id));
}

void close_popover(AppState& state) {
    state.close_popover();
}

void on_clear_folder_click(AppState& state, const std::string& workspace_id) {
    state.close_popover();
    // The empty string stands for "no folder"; the reveal handlers test for it with
    // folder.empty().
    state.set_workspace_folder(workspace_id, std::string());
}

// Takes the state the menu showed, not the present one, so the click does what its label said even
// if the workspace was parked or launched meanwhile. A row drawn as parked gives set_parked(id,
// false).
void on_park_click(AppState& state, const std::string& workspace_id, bool parked_as_rendered) {
    state.close_popover();
    state.set_parked(workspace_id, !parked_as_rendered);
}

void on_move_to_window_click(AppState& state, const std::string& workspace_id, const std::string& window_id) {
    state.move_workspace_to_window(workspace_id, window_id);
}

// Registers the fresh id before the move, so the workspace goes to a window the state already
// knows. The id is returned so that the caller can refer to the new window.
std::string on_move_to_new_window_click(AppState& state, const std::string& workspace_id) {
    std::string id = state.next_window_id();
    state.register_window(id);
    state.move_workspace_to_window(workspace_id, id);
    return id;
}

// Deletes nothing yet: it opens the confirmation, and on_confirm_delete_click does the deletion.
void on_delete_click(AppState& state, const std::string& workspace_id) {
    state.open_popover(Popover::ConfirmDelete(workspace_id));
}

void on_confirm_delete_click(AppState& state, const std::string& workspace_id) {
    state.close_popover();
    state.delete_workspace(workspace_id);
}

void on_parked_toggle_click(AppState& state) {
    state.parked_expanded = !state.parked_expanded;
    state.notify();
}

void on_open_settings_click(AppState& state) {
    // Settings are open or closed per window, under the id set by make_window_current. A window
    // without an entry counts as closed, so its first click stores true.
    auto it = state.settings_open.find(state.current_window);
    const bool open = it != state.settings_open.end() && it->second;
    state.settings_open.insert_or_assign(state.current_window, !open);
    state.notify();
}

void on_install_update_click(AppState& state) {
    state.install_update();
}

void on_update_banner_dismiss_click(AppState& state) {
    state.dismiss_update();
}

// ---- folders ----

void on_choose_folder_click(AppState& state, const std::string& workspace_id, QWidget* dialog_parent) {
    state.close_popover();
    // The answer may come after the state is gone, so the callback holds a QPointer, which turns
    // null on destruction, and its own copy of the workspace id.
    QPointer<AppState> handle(&state);
    platform_services().prompt_folder(dialog_parent, QStringLiteral("Choose the project folder"),
                                      [handle, workspace_id](const QString& folder) {
                                          if (handle)
                                              handle->set_workspace_folder(workspace_id,
                                                                           folder.toStdString());
                                      });
}

void on_reveal_folder_click(AppState& state, const std::string& workspace_id) {
    // A missing workspace or an empty folder reveals nothing, but the menu closes in either case.
    if (const Workspace* w = state.find_workspace(workspace_id); w && !w->folder.empty())
        platform_services().reveal_path(QString::fromStdString(w->folder));
    state.close_popover();
}

void on_parked_folder_click(AppState& state, const std::string& workspace_id) {
    if (const Workspace* w = state.find_workspace(workspace_id); w && !w->folder.empty())
        platform_services().reveal_path(QString::fromStdString(w->folder));
}

// Unlike the workspace handlers, this goes through pane_folder, which checks the disk, so a folder
// that has been deleted is not passed on.
void on_pane_folder_click(AppState& state, const std::string& pane_id) {
    if (auto folder = pane_folder(state, pane_id))
        platform_services().reveal_path(QString::fromStdString(*folder));
}

// ---- root view and windows ----

void make_window_current(AppState& state, const std::string& window_id) {
    // Sets the id without notifying; on_open_settings_click uses it to pick the window it toggles.
    state.current_window = window_id;
}

void on_backdrop_mouse_down(AppState& state) {
    state.close_popover();
    // Ends only the editing of a pane; a workspace rename in progress is not ended here.
    if (state.editing && state.editing->kind == EditTarget::Kind::EditPane) state.end_edit(true);
}

void apply_pane_editor_text(AppState& state, const std::string& pane_id, PaneEditorField field,
                            const std::string& text) {
    if (field == PaneEditorField::Name)
        state.rename_pane(pane_id, text);
    else
        state.set_pane_note(pane_id, text);
}

// Saves no text itself: name and note reach the state through apply_pane_editor_text. The argument
// true asks for the focus to be given back.
void close_pane_editor(AppState& state) {
    state.end_edit(true);
}

void commit_workspace_rename(AppState& state, const std::optional<std::string>& text,
                             const std::optional<EditTarget>& target, bool refocus) {
    // Renames only when there is both a text and a rename target, so passing no text cancels. The
    // edit ends in every case, and refocus is handed on to end_edit().
    if (text && target && target->kind == EditTarget::Kind::RenameWorkspace)
        state.rename_workspace(target->id, *text);
    state.end_edit(refocus);
}

void register_main_window(AppState& state, const std::string& window_id) {
    state.register_window(window_id);
}

void remember_window_bounds(AppState& state, bool is_pop_out, const std::string& key,
                            const WindowBounds& bounds) {
    state.remember_bounds(is_pop_out, key, bounds);
}

void remember_pop_out_window(AppState& state, PopOutKind kind, QWidget* window) {
    // Keeps one window per kind, a later one replacing the earlier. The QPointer does not own the
    // window and becomes null when it is destroyed, so an entry can outlast its window.
    state.popouts.insert_or_assign(kind, QPointer<QWidget>(window));
}

}  // namespace korvid
