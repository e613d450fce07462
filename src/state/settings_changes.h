#pragma once
// Every change of a setting. Each setter copies the whole Settings record,
// changes one field, repairs the copy (Settings::normalize), stores it, applies
// the settings to the running program and schedules the debounced save - also
// when the value did not change. A new value of the shell setting also starts the
// panes whose shell could not start (each tries again). UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "model/enums.h"

namespace korvid {

class AppState;
class TerminalView;

// The running terminal views that settings reach: the views of the live terminals
// of the application state. The shell host implements it beside ShellHost.
class LiveTerminalViews {
public:
    virtual ~LiveTerminalViews() = default;
    virtual std::vector<TerminalView*> live_terminal_views() = 0;
};

// Switches.
void set_start_maximized(AppState& state, bool on);
void set_restore_on_launch(AppState& state, bool on);
void set_auto_color(AppState& state, bool on);
void set_auto_check(AppState& state, bool on);
void set_cursor_blink(AppState& state, bool on);
void set_copy_on_select(AppState& state, bool on);
void set_suggestions(AppState& state, bool on);
void set_popout_always_on_top(AppState& state, bool on);
void set_sidebar_cpu(AppState& state, bool on);
void set_sidebar_ram(AppState& state, bool on);
void set_sidebar_disk(AppState& state, bool on);
void set_sidebar_net(AppState& state, bool on);

// The answer of the start-folder picker, stored exactly as given.
void set_start_directory(AppState& state, const std::string& folder);
// The settings text fields: "shell", "start_directory", anything else is the custom
// font family. The text is trimmed of Unicode white space at both ends.
void set_text_setting(AppState& state, const std::string& field_id, const std::string& text);

// Chips.
void set_theme(AppState& state, ThemeMode mode);
void set_cursor_style(AppState& state, CursorStyle style);
void set_scrollback(AppState& state, std::uint32_t lines);
void set_font(AppState& state, FontChoice font);
void set_interval_ms(AppState& state, std::uint32_t interval_ms);
void set_network_unit(AppState& state, NetworkUnit unit);

// Steppers: font size by 1.0, line height by 0.05, within the settings' limits.
void decrease_font_size(AppState& state);
void increase_font_size(AppState& state);
void decrease_line_height(AppState& state);
void increase_line_height(AppState& state);

// Puts every setting back to its default; workspaces, window rectangles and
// remembered folders stay.
void reset_settings(AppState& state);

// Brings the running program in line with the stored settings: installs the theme
// the settings and the desktop choose, gives the resource feed its interval and
// every running terminal a configuration of its own. Neither notifies nor saves.
void apply_settings(AppState& state);

}  // namespace korvid
