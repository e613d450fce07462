/*
 * Builds the appearance, workspaces and resources pages and turns a section number into the
 * matching page. build_section() is the way in: it passes b to one builder, which returns the
 * page's root widget and leaves the page's updaters in b. Those must be run with a snapshot before
 * the controls show real values. The readers given to the controls capture nothing and see only
 * the Settings they are handed, so the pages keep no copy of a setting.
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

// The theme chips edit the stored mode, while b.theme is the set of colors the widgets are drawn
// with; the two are separate. The selected chip is worked out from the snapshot at each update, so
// a mode changed elsewhere shows up here too.
QWidget* appearance_section(SectionBuild& b) {
    return container({settings_group(
        b.theme, "Appearance", "korvid follows the system by default.",
        {settings_row(
             b.theme, "Theme", {},
             choice_chips<ThemeMode>(
                 b, "theme",
                 {{"System", ThemeMode::System}, {"Light", ThemeMode::Light}, {"Dark", ThemeMode::Dark}},
                 [](const Settings& s) { return s.appearance.theme; }, on_theme_choice_click)),
         settings_row(b.theme, "Open as large as the screen",
                      "A normal resizable window, not full-screen mode. Applies the next time korvid starts.",
                      settings_switch(
                          b, "maximized", [](const Settings& s) { return s.window.start_maximized; },
                          on_maximized_click))})});
}

// Another switch here needs an id of its own, a reader returning bool and a click function of type
// void(AppState&, bool). The last is a plain function pointer, so a lambda that captures something
// will not convert to it.
QWidget* workspaces_section(SectionBuild& b) {
    return container({settings_group(
        b.theme, "Workspaces", {},
        {settings_row(
             b.theme, "Reopen workspaces when korvid starts",
             "Every workspace, terminal, name and note is there again, and each terminal starts in the "
             "folder it was in.",
             settings_switch(
                 b, "restore", [](const Settings& s) { return s.workspaces.restore_on_launch; },
                 on_restore_click)),
         settings_row(b.theme, "Give new terminals a color",
                      "Each new terminal takes the next free color, so you can tell them apart.",
                      settings_switch(
                          b, "auto-color", [](const Settings& s) { return s.workspaces.auto_color; },
                          on_auto_color_click))})});
}

// Intervals are stored in milliseconds and labelled in seconds: "2 s" stands for 2000 and is
// selected only when interval_ms is exactly 2000, so a stored 3000 leaves all three chips
// unselected. The four sidebar switches each have their own click function, because a click passes
// only the new bool and nothing that tells which meter it belongs to.
QWidget* resources_section(SectionBuild& b) {
    return container({
        settings_group(
            b.theme, "Resources", "CPU, RAM, disk and network, in the sidebar and as pop-out windows.",
            {settings_row(
                 b.theme, "Update every", {},
                 choice_chips<std::uint32_t>(
                     b, "interval", {{"1 s", 1000u}, {"2 s", 2000u}, {"5 s", 5000u}},
                     [](const Settings& s) { return s.resources.interval_ms; }, on_interval_choice_click)),
             settings_row(b.theme, "Network speed in", {},
                          choice_chips<NetworkUnit>(
                              b, "unit", {{"Bytes/s", NetworkUnit::Bytes}, {"Bits/s", NetworkUnit::Bits}},
                              [](const Settings& s) { return s.resources.network_unit; },
                              on_network_unit_choice_click)),
             settings_row(b.theme, "Keep pop-outs on top",
                          "Pop-out monitor windows stay above other windows.",
                          settings_switch(
                              b, "on-top", [](const Settings& s) { return s.resources.popout_always_on_top; },
                              on_on_top_click))}),
        settings_group(
            b.theme, "Show in the sidebar", {},
            {settings_row(b.theme, "CPU", {},
                          settings_switch(
                              b, "sb-cpu", [](const Settings& s) { return s.resources.show_in_sidebar.cpu; },
                              on_sb_cpu_click)),
             settings_row(b.theme, "RAM", {},
                          settings_switch(
                              b, "sb-ram", [](const Settings& s) { return s.resources.show_in_sidebar.ram; },
                              on_sb_ram_click)),
             settings_row(
                 b.theme, "Disk", {},
                 settings_switch(
                     b, "sb-disk", [](const Settings& s) { return s.resources.show_in_sidebar.disk; },
                     on_sb_disk_click)),
             settings_row(b.theme, "Network", {},
                          settings_switch(
                              b, "sb-net", [](const Settings& s) { return s.resources.show_in_sidebar.net; },
                              on_sb_net_click))}),
    });
}

// Only the chosen section is built, so b receives updaters for that page alone. The caller gets a
// new widget without a parent and has to place it in a layout or give it an owner.
QWidget* build_section(int section, SectionBuild& b) {
    // Without a default label, a compiler that checks switches over enums can warn when a section
    // is added to SettingsSection but has no case here.
    switch (SettingsSection(section)) {
        case SettingsSection::Appearance:
            return appearance_section(b);
        case SettingsSection::Terminals:
            return terminals_section(b);
        case SettingsSection::Workspaces:
            return workspaces_section(b);
        case SettingsSection::Resources:
            return resources_section(b);
        case SettingsSection::Updates:
            return updates_section(b);
        case SettingsSection::Shortcuts:
            return shortcuts_section(b);
        case SettingsSection::About:
            return about_section(b);
    }
    // Reached when the number matches no case, for example one past the last section. The
    // appearance page is built instead, so the caller gets a page for any number.
    return appearance_section(b);
}

}  // namespace korvid
