#pragma once
// The listener glue: every user action of the sidebar and the pane area, the text
// changes of the pane editor and the rename field, and the window bookkeeping reach
// AppState through one of these named operations. A listener captures (at render)
// a handle of the state and the ids and values it needs, and calls one of them when
// its event comes:
//
//   b->set(Icon::X, tip, 22, 14, theme, [s = QPointer<AppState>(state), id = pane.id] {
//       if (s) on_close_pane_click(*s, id);
//   });
//
// Each runs on the UI thread and returns when its change is made. Whether it notifies
// (every window renders again, once per turn) and whether it schedules the debounced
// save follow the operation it calls; the few written here say so. Ids that match
// nothing change nothing (a layout choice still closes the picker).

#include <QWidget>
#include <optional>
#include <string>

#include "model/enums.h"
#include "model/store_data.h"
#include "resources/pop_out_kind.h"
#include "state/ui_modes.h"

namespace korvid {

class AppState;

// ---- sidebar and pane area ----
void on_new_terminal_click(AppState& state);
void on_new_workspace_click(AppState& state);
void on_sidebar_toggle_click(AppState& state);
// Always unparks ("ws-launch", "launch").
void on_launch_click(AppState& state, const std::string& workspace_id);
// Left press inside a pane; a "pane-item" of the sidebar.
void activate_pane(AppState& state, const std::string& pane_id);
void on_pane_title_click(AppState& state, const std::string& pane_id);
void on_close_pane_click(AppState& state, const std::string& pane_id);
// Enter in the body of a pane whose shell could not start: tries to start it again.
void on_pane_notice_enter(AppState& state, const std::string& pane_id);
// A pane title dropped on a pane: swaps them; a drop on the dragged pane itself does nothing.
void on_pane_drop(AppState& state, const std::string& dragged_pane_id, const std::string& target_pane_id);
void on_workspace_row_drop(AppState& state, const std::string& pane_id, const std::string& workspace_id);
void on_layout_button_click(AppState& state);
// Closes the picker; when the workspace exists: its layout, no split ratio, notify, save.
void on_layout_choice_click(AppState& state, const std::string& workspace_id, LayoutKind layout);
// When the workspace exists: no split ratio (also when it had none), notify, save.
void on_divider_double_click(AppState& state, const std::string& workspace_id);
void on_split_drag_move(AppState& state, const std::string& workspace_id, double ratio);
// When the pane exists: its colour (also the same one again), notify, save.
void on_swatch_click(AppState& state, const std::string& pane_id, PaneColor color);
void on_no_color_click(AppState& state, const std::string& pane_id);
void on_ws_row_click(AppState& state, const std::string& workspace_id);
void start_workspace_rename(AppState& state, const std::string& workspace_id);
void on_ws_dots_click(AppState& state, const std::string& workspace_id);
// Closes any popover; notifies only when one was open; never saves.
void close_popover(AppState& state);
void on_clear_folder_click(AppState& state, const std::string& workspace_id);
// parked_as_rendered: the flag the row showed; the workspace gets its negation.
void on_park_click(AppState& state, const std::string& workspace_id, bool parked_as_rendered);
void on_move_to_window_click(AppState& state, const std::string& workspace_id, const std::string& window_id);
// Registers a new window id, moves the workspace there and returns the id; the caller then
// opens the main window for it (outside this call).
std::string on_move_to_new_window_click(AppState& state, const std::string& workspace_id);
void on_delete_click(AppState& state, const std::string& workspace_id);
void on_confirm_delete_click(AppState& state, const std::string& workspace_id);
void on_parked_toggle_click(AppState& state);
// Flips the current window's settings page; notifies, never saves.
void on_open_settings_click(AppState& state);
// Starts downloading the offered update.
void on_install_update_click(AppState& state);
// Available or Failed go back to Idle (notify); other statuses change nothing.
void on_update_banner_dismiss_click(AppState& state);

// ---- folders (workspace menu, pane header, parked view) ----
// "m-folder": closes the popover, then asks for a folder ("Choose the project folder") and
// gives it to the workspace when the user picks one.
void on_choose_folder_click(AppState& state, const std::string& workspace_id, QWidget* dialog_parent);
// "m-reveal": shows the workspace's folder in the file manager (when it has one), then
// closes the popover.
void on_reveal_folder_click(AppState& state, const std::string& workspace_id);
// "parked-folder": shows the workspace's folder; nothing when it has none.
void on_parked_folder_click(AppState& state, const std::string& workspace_id);
// "pane-folder": shows the pane's folder (remembered, else its workspace's) when it is an
// existing folder; nothing otherwise.
void on_pane_folder_click(AppState& state, const std::string& pane_id);

// ---- root view and windows ----
void make_window_current(AppState& state, const std::string& window_id);
// Closes the popover; ends a pane edit with a focus request. A workspace rename stays open.
void on_backdrop_mouse_down(AppState& state);
enum class PaneEditorField { Name, Note };
void apply_pane_editor_text(AppState& state, const std::string& pane_id, PaneEditorField field,
                            const std::string& text);
void close_pane_editor(AppState& state);
// The rename field's final event: Submit (text, refocus true), Cancel (no text, refocus
// true), Blur (text, refocus false). Renames when a text is given and the target is a
// workspace rename, then ends the edit.
void commit_workspace_rename(AppState& state, const std::optional<std::string>& text,
                             const std::optional<EditTarget>& target, bool refocus);
void register_main_window(AppState& state, const std::string& window_id);
void remember_window_bounds(AppState& state, bool is_pop_out, const std::string& key,
                            const WindowBounds& bounds);
void remember_pop_out_window(AppState& state, PopOutKind kind, QWidget* window);

}  // namespace korvid
