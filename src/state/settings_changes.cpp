/*
 * Turns each change of a setting into the same sequence: a setter passes a small lambda to
 * change_settings, which edits a copy, repairs and stores it, applies it, wakes idle shells if the
 * shell setting differs, and schedules a save. The record has to be stored before the last steps,
 * because apply_settings and the shell check both read it from the state. apply_settings then
 * carries the stored values outward to the theme, the resource feed and the terminal views, which
 * it reaches through the shell host.
 */
#include "state/settings_changes.h"

#include <utility>

#include "model/text_limits.h"
#include "resources/resource_feed.h"
#include "state/app_state.h"
#include "state/terminal_settings.h"
#include "theme/appearance.h"
#include "theme/global_theme.h"

namespace korvid {

namespace {

// Panes without a running shell (it could not start, or it ended and is held) start
// again once the shell setting has changed: the user mended it, and should not have to
// ask each pane.
void retry_shells_after_shell_change(AppState& state, const std::string& shell_before) {
    // Compares the stored value after the repair, so an edit that normalize turns back into the
    // old text starts nothing.
    if (state.store.settings.terminal.shell != shell_before) state.start_idle_shells();
}

// The common path of every setter: copy, change one field, repair, store, apply, save.
template <class Change>
void change_settings(AppState& state, Change&& change) {
    // Editing a copy keeps a value that is not yet repaired out of the shared state.
    Settings copy = state.store.settings;
    // Taken before the change runs, because the lambda overwrites this field in place.
    const std::string shell_before = copy.terminal.shell;
    std::forward<Change>(change)(copy);
    state.store.settings = Settings::normalize(std::move(copy));
    apply_settings(state);
    // Comes after apply_settings, so that shells started here already find the new theme
    // installed.
    retry_shells_after_shell_change(state, shell_before);
    state.schedule_save();
}

}  // namespace

void set_start_maximized(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.window.start_maximized = on; });
}
void set_restore_on_launch(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.workspaces.restore_on_launch = on; });
}
void set_auto_color(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.workspaces.auto_color = on; });
}
void set_auto_check(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.updates.auto_check = on; });
}
void set_cursor_blink(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.terminal.cursor_blink = on; });
}
void set_copy_on_select(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.terminal.copy_on_select = on; });
}
void set_suggestions(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.terminal.suggestions = on; });
}
void set_popout_always_on_top(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.resources.popout_always_on_top = on; });
}
void set_sidebar_cpu(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.resources.show_in_sidebar.cpu = on; });
}
void set_sidebar_ram(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.resources.show_in_sidebar.ram = on; });
}
void set_sidebar_disk(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.resources.show_in_sidebar.disk = on; });
}
void set_sidebar_net(AppState& state, bool on) {
    change_settings(state, [on](Settings& s) { s.resources.show_in_sidebar.net = on; });
}

void set_start_directory(AppState& state, const std::string& folder) {
    // Capturing by reference is fine because the lambda runs before change_settings returns. The
    // folder is not trimmed, since a directory name may begin or end with a space.
    change_settings(state, [&folder](Settings& s) { s.terminal.start_directory = folder; });
}

void set_text_setting(AppState& state, const std::string& field_id, const std::string& text) {
    // Trimmed into a local string that the lambda may move from, as change_settings calls it
    // exactly once.
    std::string trimmed = trim_unicode(text);
    change_settings(state, [&](Settings& s) {
        if (field_id == "shell") {
            s.terminal.shell = std::move(trimmed);
        } else if (field_id == "start_directory") {
            s.terminal.start_directory = std::move(trimmed);
        } else {
            // Takes every other id, so a further text field needs a branch of its own above this
            // one.
            s.terminal.custom_font_family = std::move(trimmed);
        }
    });
}

void set_theme(AppState& state, ThemeMode mode) {
    change_settings(state, [mode](Settings& s) { s.appearance.theme = mode; });
}
void set_cursor_style(AppState& state, CursorStyle style) {
    change_settings(state, [style](Settings& s) { s.terminal.cursor_style = style; });
}
void set_scrollback(AppState& state, std::uint32_t lines) {
    change_settings(state, [lines](Settings& s) { s.terminal.scrollback = lines; });
}
void set_font(AppState& state, FontChoice font) {
    change_settings(state, [font](Settings& s) { s.terminal.font = font; });
}
void set_interval_ms(AppState& state, std::uint32_t interval_ms) {
    change_settings(state, [interval_ms](Settings& s) { s.resources.interval_ms = interval_ms; });
}
void set_network_unit(AppState& state, NetworkUnit unit) {
    change_settings(state, [unit](Settings& s) { s.resources.network_unit = unit; });
}

void decrease_font_size(AppState& state) {
    // No limit is checked here: from 14.0 the copy holds 13.0, and normalize decides whether that
    // may stand. The other steppers rely on it in the same way.
    change_settings(state, [](Settings& s) { s.terminal.font_size -= 1.0; });
}
void increase_font_size(AppState& state) {
    change_settings(state, [](Settings& s) { s.terminal.font_size += 1.0; });
}
void decrease_line_height(AppState& state) {
    // 0.05 has no exact binary form, so the result can be off in its last digits when normalize
    // gets it.
    change_settings(state, [](Settings& s) { s.terminal.line_height -= 0.05; });
}
void increase_line_height(AppState& state) {
    change_settings(state, [](Settings& s) { s.terminal.line_height += 0.05; });
}

void reset_settings(AppState& state) {
    // Read before the defaults overwrite it; if the shell was already at its default, no pane is
    // started again.
    const std::string shell_before = state.store.settings.terminal.shell;
    // Replaces only the settings member of the store, which is why everything else kept there
    // survives a reset.
    state.store.settings = Settings{};
    apply_settings(state);
    retry_shells_after_shell_change(state, shell_before);
    state.schedule_save();
}

void apply_settings(AppState& state) {
    const Settings& settings = state.store.settings;
    const Theme theme = Theme::for_mode(settings.appearance.theme, window_appearance());
    // Installed before the views are reconfigured, and the same theme object is then used for each
    // of them.
    install_theme(theme);

    // The state may have no resource feed; the interval then simply stays in the settings.
    if (state.resources != nullptr) state.resources->set_feed_interval(settings.resources.interval_ms);

    // A sideways cast from one base of the host to another, which works because LiveTerminals
    // inherits both. It gives null without a host or with one that offers no views, and the theme
    // and interval are applied by then.
    auto* terminals = dynamic_cast<LiveTerminalViews*>(state.shell_host());
    if (terminals == nullptr) return;
    for (TerminalView* view : terminals->live_terminal_views()) {
        if (view == nullptr) continue;
        // Builds a fresh configuration for each view straight from the settings, without the
        // factory LiveTerminals may have been given. Held terminals are among these views and
        // change their look too.
        reconfigure_terminal_view(*view, terminal_config_from_settings(settings.terminal, theme),
                                  settings.terminal.option_as_meta, settings.terminal.copy_on_select);
    }
}

}  // namespace korvid
