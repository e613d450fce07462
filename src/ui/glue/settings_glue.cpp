/*
 * Passes settings page events on by two routes. A setting control hands its argument unchanged to
 * one setter and keeps nothing here, so any limit on a value has to be applied behind that setter.
 * A page control writes the AppState fields itself and must call notify() afterwards, or the
 * windows would keep showing the old page. Two actions also go through platform_services(): the
 * start folder, whose answer arrives after the click has returned, and the store reveal, which
 * needs no AppState at all.
 */
#include "ui/glue/settings_glue.h"

#include <QPointer>
#include <QString>
#include <filesystem>
#include <system_error>

#include "model/store_file.h"
#include "state/app_state.h"
#include "state/settings_changes.h"
#include "ui/glue/platform.h"

namespace korvid {

void on_font_size_minus_click(AppState& state) {
    decrease_font_size(state);
}
void on_font_size_plus_click(AppState& state) {
    increase_font_size(state);
}
void on_line_height_minus_click(AppState& state) {
    decrease_line_height(state);
}
void on_line_height_plus_click(AppState& state) {
    increase_line_height(state);
}
// Here and in the switches below, on is the value to store, not a request to flip: two clicks
// handled before a new render both store the same value.
void on_maximized_click(AppState& state, bool on) {
    set_start_maximized(state, on);
}
void on_restore_click(AppState& state, bool on) {
    set_restore_on_launch(state, on);
}
void on_auto_color_click(AppState& state, bool on) {
    set_auto_color(state, on);
}
void on_auto_check_click(AppState& state, bool on) {
    set_auto_check(state, on);
}
void on_blink_click(AppState& state, bool on) {
    set_cursor_blink(state, on);
}
void on_copy_select_click(AppState& state, bool on) {
    set_copy_on_select(state, on);
}
void on_suggestions_click(AppState& state, bool on) {
    set_suggestions(state, on);
}
void on_on_top_click(AppState& state, bool on) {
    set_popout_always_on_top(state, on);
}
void on_sb_cpu_click(AppState& state, bool on) {
    set_sidebar_cpu(state, on);
}
void on_sb_ram_click(AppState& state, bool on) {
    set_sidebar_ram(state, on);
}
void on_sb_disk_click(AppState& state, bool on) {
    set_sidebar_disk(state, on);
}
void on_sb_net_click(AppState& state, bool on) {
    set_sidebar_net(state, on);
}
void on_theme_choice_click(AppState& state, ThemeMode mode) {
    set_theme(state, mode);
}
void on_font_choice_click(AppState& state, FontChoice font) {
    set_font(state, font);
}
void on_cursor_choice_click(AppState& state, CursorStyle style) {
    set_cursor_style(state, style);
}
void on_scrollback_choice_click(AppState& state, std::uint32_t lines) {
    set_scrollback(state, lines);
}
void on_interval_choice_click(AppState& state, std::uint32_t interval_ms) {
    set_interval_ms(state, interval_ms);
}
void on_network_unit_choice_click(AppState& state, NetworkUnit unit) {
    set_network_unit(state, unit);
}
void on_settings_text_commit(AppState& state, const std::string& field_id, const std::string& text) {
    set_text_setting(state, field_id, text);
}

void on_settings_nav_click(AppState& state, std::uint8_t section) {
    // The index is unsigned, so one upper bound is enough: 6 is accepted, 7 returns before
    // anything is written or notified.
    if (section > 6) return;
    state.settings_section = section;
    state.notify();
}

void on_settings_back_click(AppState& state) {
    // The entry stays in the map as false; window_snapshot.cpp copies that value for this window.
    state.settings_open.insert_or_assign(state.current_window, false);
    state.notify();
}

void on_reset_settings_click(AppState& state) {
    state.confirm_reset = true;
    state.notify();
}

void on_reset_no_click(AppState& state) {
    state.confirm_reset = false;
    state.notify();
}

void on_reset_yes_click(AppState& state) {
    // Cleared before the reset, so whatever reacts to the reset's own notification already finds
    // the confirmation closed.
    state.confirm_reset = false;
    reset_settings(state);
    state.notify();  // reset_settings notifies too; the same turn renders once
}

void on_check_now_click(AppState& state) {
    state.check_for_updates(true);
}

void on_choose_start_folder_click(AppState& state, QWidget* dialog_parent) {
    // The prompt is answered after this function has returned, when the state may be gone. The
    // QPointer is null by then, where a captured reference would dangle.
    QPointer<AppState> handle(&state);
    platform_services().prompt_folder(dialog_parent,
                                      QStringLiteral("Choose the folder new terminals start in"),
                                      [handle](const QString& folder) {
                                          // QString holds no invalid UTF-8: what the prompt could not
                                          // decode is already U+FFFD.
                                          if (handle && !folder.isEmpty())
                                              handle->apply_start_folder_choice(folder.toStdString());
                                      });
}

std::string store_reveal_target() {
    const std::filesystem::path file = state_dir() / kStoreFileName;
    std::error_code ec;
    // The error_code overload does not throw. A missing file and one whose status cannot be read
    // both end at the folder below.
    const std::filesystem::file_status st = std::filesystem::status(file, ec);
    if (!ec && std::filesystem::exists(st)) return file.string();
    const std::filesystem::path parent = file.parent_path();
    // With an empty state_dir() the path is a bare file name without a parent; the name is
    // returned then, because reveal_path ignores an empty path.
    return parent.empty() ? file.string() : parent.string();
}

void show_store_click_listener() {
    // The target is worked out at the click, so a store file written since the page was rendered
    // is found.
    platform_services().reveal_path(QString::fromStdString(store_reveal_target()));
}

}  // namespace korvid
