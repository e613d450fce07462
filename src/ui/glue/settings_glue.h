#pragma once
// The settings page's listener glue. Each control of the page captures, when the
// page renders, a handle of the state and the value it stands for (a switch: the
// negation of the value it showed; a chip: its own value; a navigation entry: its
// section) and calls one of these on a click. The setting controls call one setter
// of settings_changes (which normalises, applies, notifies and schedules the save,
// also when the value did not change); the page controls change the page state,
// notify and never save.

#include <cstdint>
#include <string>

#include "model/enums.h"

class QWidget;

namespace korvid {

class AppState;

// ---- setting controls ----
void on_font_size_minus_click(AppState& state);
void on_font_size_plus_click(AppState& state);
void on_line_height_minus_click(AppState& state);
void on_line_height_plus_click(AppState& state);
void on_maximized_click(AppState& state, bool on);
void on_restore_click(AppState& state, bool on);
void on_auto_color_click(AppState& state, bool on);
void on_auto_check_click(AppState& state, bool on);
void on_blink_click(AppState& state, bool on);
void on_copy_select_click(AppState& state, bool on);
void on_suggestions_click(AppState& state, bool on);
void on_on_top_click(AppState& state, bool on);
void on_sb_cpu_click(AppState& state, bool on);
void on_sb_ram_click(AppState& state, bool on);
void on_sb_disk_click(AppState& state, bool on);
void on_sb_net_click(AppState& state, bool on);
void on_theme_choice_click(AppState& state, ThemeMode mode);
void on_font_choice_click(AppState& state, FontChoice font);
void on_cursor_choice_click(AppState& state, CursorStyle style);
void on_scrollback_choice_click(AppState& state, std::uint32_t lines);
void on_interval_choice_click(AppState& state, std::uint32_t interval_ms);
void on_network_unit_choice_click(AppState& state, NetworkUnit unit);
// A settings text field's Submit or Blur: trimmed, cut and stored.
void on_settings_text_commit(AppState& state, const std::string& field_id, const std::string& text);

// ---- page controls ----
// The section shown in every window (0 Appearance ... 6 About); out-of-range
// indexes are ignored. Notifies, never saves.
void on_settings_nav_click(AppState& state, std::uint8_t section);
// Closes the current window's page (the window a press made current).
void on_settings_back_click(AppState& state);
void on_reset_settings_click(AppState& state);
void on_reset_no_click(AppState& state);
// Hides the confirmation, then puts every setting back to its default.
void on_reset_yes_click(AppState& state);
// A check asked for by the user; nothing while a check or a download runs.
void on_check_now_click(AppState& state);
// "choose-dir": asks for the start folder; a chosen folder becomes the setting, a
// cancelled or failed prompt (or a state gone by then) changes nothing.
void on_choose_start_folder_click(AppState& state, QWidget* dialog_parent);
// "show-store": reveals the store file, or its folder while the file does not exist.
void show_store_click_listener();
// The path that "show-store" reveals right now.
std::string store_reveal_target();

}  // namespace korvid
