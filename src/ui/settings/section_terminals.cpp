/*
 * Builds the terminal settings page as three groups of rows. Each chip group, switch and stepper
 * is given a name, a function that reads its value from Settings and a function to call on a
 * click, while text fields are found in the snapshot by id. Building only registers updaters in b;
 * the controls get their values when those run. The font family row and the folder button are made
 * before the groups because each needs an updater beyond the one its builder adds.
 */
#include "ui/settings/section_builders.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "state/app_state.h"
#include "ui/glue/glue.h"
#include "ui/glue/platform.h"
#include "ui/glue/settings_glue.h"
#include "ui/panes/panes_view.h"
#include "ui/parts/colors.h"
#include "ui/parts/element_id.h"
#include "ui/parts/hover.h"
#include "ui/parts/icons.h"
#include "ui/parts/scroll_bars.h"
#include "ui/settings/about_links.h"
#include "ui/settings/section_builders.h"
#include "ui/text_input/text_input.h"
#include "updater/build_settings.h"

namespace korvid {

// Names passed to the builders become object ids, so they have to stay distinct: the stepper
// "size" yields "size:0", "size:1" and "size-value", and the field "shell" sits in
// "field-box-shell".
QWidget* terminals_section(SectionBuild& b) {
    // Kept in a variable because show_while() needs the whole row: hiding it takes the label,
    // description, field and border line away together.
    QWidget* family_row =
        settings_row(b.theme, "Font family", "The name of a monospaced font installed on this computer.",
                     settings_text_field(b, "custom_font"));
    // With FontChoice::System in the snapshot the row is hidden, and the layout closes the gap;
    // with FontChoice::Custom it returns in its place under the font chips. Its text field is
    // still updated while hidden, so it is ready when the row appears.
    show_while(b, family_row,
               [](const WindowSnapshot& snap) { return snap.settings.terminal.font == FontChoice::Custom; });
    // The handler given here is a placeholder. page_button() passes a click only the AppState, but
    // the folder choice also needs a window, so the updater below installs the real handler.
    auto* choose = page_button(b, "choose-dir", QString::fromUtf8("Choose…"), false, [](AppState&) {});
    QPointer<Button> choose_guard(choose);
    const Theme theme = b.theme;
    // Has to be pushed after page_button() has pushed its own updater. Both call set() on the same
    // button, so with updaters run in list order the later handler stays; the other way round, a
    // click would do nothing.
    b.updaters.push_back([choose_guard, theme](const WindowSnapshot&, AppState& state) {
        // set() takes label, style, theme and handler together, so the first three repeat what
        // page_button() was given. The window is looked up at the click, because the button is in
        // no window yet while the section is being built.
        if (choose_guard)
            choose_guard->set(QString::fromUtf8("Choose…"), false, theme,
                              [s = QPointer<AppState>(&state), parent = QPointer<QWidget>(choose_guard)] {
                                  if (s)
                                      on_choose_start_folder_click(*s, parent ? parent->window() : nullptr);
                              });
    });
    // Rows appear in the order listed. Chip values are compared for equality with the stored
    // setting: "10k" is selected at exactly 10000, and a stored 20000 selects no chip. The value
    // type is spelled out at each choice_chips call because it cannot be deduced from the braced
    // lists. The start folder's field and button share one hrow(), since a row takes a single
    // control.
    return container({
        settings_group(
            b.theme, "Text", {},
            {settings_row(b.theme, "Font", "Applied to every open terminal right away.",
                          choice_chips<FontChoice>(
                              b, "font",
                              {{"Geist Mono", FontChoice::GeistMono},
                               {"System", FontChoice::System},
                               {"Custom", FontChoice::Custom}},
                              [](const Settings& s) { return s.terminal.font; }, on_font_choice_click)),
             family_row,
             settings_row(
                 b.theme, "Font size", {},
                 stepper(
                     b, "size", [](const Settings& s) { return font_size_text(s.terminal.font_size); },
                     on_font_size_minus_click, on_font_size_plus_click)),
             settings_row(
                 b.theme, "Line height", {},
                 stepper(
                     b, "height", [](const Settings& s) { return line_height_text(s.terminal.line_height); },
                     on_line_height_minus_click, on_line_height_plus_click)),
             settings_row(
                 b.theme, "Cursor", {},
                 choice_chips<CursorStyle>(
                     b, "cursor",
                     {{"Block", CursorStyle::Block},
                      {"Bar", CursorStyle::Bar},
                      {"Underline", CursorStyle::Underline}},
                     [](const Settings& s) { return s.terminal.cursor_style; }, on_cursor_choice_click)),
             settings_row(
                 b.theme, "Blinking cursor",
                 "The cursor blinks while the terminal has the keyboard focus. Programs can still ask for "
                 "it.",
                 settings_switch(
                     b, "blink", [](const Settings& s) { return s.terminal.cursor_blink; }, on_blink_click)),
             settings_row(
                 b.theme, "Scrollback",
                 "Lines kept per terminal, for scrolling back. Applies to terminals you open next.",
                 choice_chips<std::uint32_t>(
                     b, "scrollback",
                     {{"1k", 1000u}, {"5k", 5000u}, {"10k", 10000u}, {"50k", 50000u}, {"200k", 200000u}},
                     [](const Settings& s) { return s.terminal.scrollback; }, on_scrollback_choice_click))}),
        settings_group(
            b.theme, "Shell", "Applies to terminals you open next.",
            {settings_row(
                 b.theme, "Shell",
                 "Empty uses your login shell (PowerShell on Windows). A name like fish, or a full path.",
                 settings_text_field(b, "shell")),
             settings_row(b.theme, "Start folder",
                          "Where a terminal without a project folder starts. Empty is your home folder.",
                          hrow({settings_text_field(b, "start_directory"), choose}))}),
        settings_group(
            b.theme, "Behavior", {},
            {settings_row(b.theme, "Copy on select", "Copies text to the clipboard as soon as you select it.",
                          settings_switch(
                              b, "copy-select", [](const Settings& s) { return s.terminal.copy_on_select; },
                              on_copy_select_click)),
             settings_row(
                 b.theme, "Command suggestions",
                 "Shows commands you ran before in grey as you type (press the right arrow to accept) "
                 "and completes git branches, npm scripts and more with Tab. Works with zsh, the default "
                 "on macOS, and applies to terminals you open next. Your own shell files are left alone.",
                 settings_switch(
                     b, "suggestions", [](const Settings& s) { return s.terminal.suggestions; },
                     on_suggestions_click))}),
    });
}

}  // namespace korvid
