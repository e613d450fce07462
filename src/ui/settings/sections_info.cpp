/*
 * Builds the widget trees of three settings sections: update status, shortcuts, and about with
 * reset. Each builder colors its widgets from the theme in the SectionBuild it gets and returns
 * one container for the page to place. What depends on the window's state is not read here: an
 * updater or a show_while condition takes it from a WindowSnapshot later, so a builder must leave
 * its widgets valid before any snapshot arrives. Texts and colors set directly stay as they are
 * until the section is built again.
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
#include "ui/settings/settings_layouts.h"
#include "ui/text_input/text_input.h"
#include "updater/build_settings.h"

namespace korvid {

// The status label starts empty and gets its text from the updater below. The switch likewise
// takes a getter for auto_check instead of a value, so neither goes stale while the section stays
// open.
QWidget* updates_section(SectionBuild& b) {
    auto* version = text_label(shown_version(), b.theme.text, kTextSize, 500, 0, false);
    version->setObjectName("version-text");
    // A long status (a failed check's message) wraps within 320 px beside the row's text,
    // or within the row's width under it: the buttons below it stay in view.
    auto* status = wrap_text(QString(), b.theme.muted, kTextSize, 320);
    status->setObjectName("update-status");
    // The updater is kept in a list outside this widget tree, so it may not rely on the label
    // being alive. The QPointer turns null when the label is deleted and the updater then does
    // nothing.
    QPointer<QLabel> sg(status);
    b.updaters.push_back([sg](const WindowSnapshot& snap, AppState&) {
        if (!sg) return;
        const QString text = update_status_text(snap.update_status, snap.update_route);
        if (sg->text() != text) sg->setText(text);
    });
    // "Download" only where it does something: an AppImage installs, another build
    // opens the product's page when it has one.
    auto* install = page_button(b, "install-now", "Download", true, on_install_update_click);
    // The route check pairs with update_status_text: with an available version and the Elsewhere
    // route this button stays hidden, and the status text gets a hint appended instead.
    show_while(b, install, [](const WindowSnapshot& snap) {
        return snap.update_status.is<UpdateStatus::Available>() &&
               snap.update_route != UpdateRoute::Elsewhere;
    });
    // A settings row takes a single control, so the status and its buttons are stacked in one
    // widget that the row can measure and move as a whole.
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    QWidget* buttons = hrow({page_button(b, "check-now", "Check now", false, on_check_now_click), install});
    col->addWidget(status);
    col->addWidget(buttons, 0, Qt::AlignRight);
    QWidget* status_row =
        settings_row(b.theme, "Status", "korvid looks at startup and every few hours.", column);
    // Beside the row's text the status keeps to the right edge; under it, to the left.
    if (auto* layout = dynamic_cast<SettingsRowLayout*>(status_row->layout()))
        layout->on_stack([status = QPointer<QLabel>(status), col, buttons](bool stacked) {
            // on_stack runs this once right away and again on each switch, so the alignment fits
            // before the first layout pass. It replaces the right alignment given to the buttons
            // above. The column layout and the buttons are plain pointers because they live inside
            // the control this row places.
            const Qt::Alignment side = stacked ? Qt::AlignLeft : Qt::AlignRight;
            if (status) status->setAlignment(side | Qt::AlignTop);
            col->setAlignment(buttons, side);
        });
    return container({settings_group(
        b.theme, "Updates", "korvid tells you when a new version is out and updates itself when you say so.",
        {settings_row(b.theme, "Check for updates automatically", {},
                      settings_switch(
                          b, "auto-check", [](const Settings& s) { return s.updates.auto_check; },
                          on_auto_check_click)),
         settings_row(b.theme, "Version", "This is the version you are running.", version), status_row})});
}

// The table feeds nothing but labels and key badges. The combinations written out as literals are
// not tied to any key handling here, so they have to be edited by hand when the real keys change.
QWidget* shortcuts_section(SectionBuild& b) {
    const std::vector<std::pair<QString, QString>> entries = {
        {"New terminal", shortcut_text('T')},
        {"Close terminal", shortcut_text('W')},
        {"New workspace", shortcut_text('N')},
        {"Show or hide the sidebar", shortcut_text('B')},
        {"Settings", shortcut_text(',')},
        {"Copy", "Ctrl+Shift+C"},
        {"Paste", "Ctrl+Shift+V"},
        {"Find in the terminal", "Ctrl+Shift+F"},
        {"Next or previous match", "Enter, Shift+Enter"},
        {"Open a link", "Ctrl + click"},
    };
    std::vector<QWidget*> rows;
    for (const auto& [label, keys] : entries)
        rows.push_back(settings_row(b.theme, label, {}, key_badge(b.theme, keys)));
    return container(
        {settings_group(b.theme, "Shortcuts", "Shown for reference. Remapping is not available yet.", rows)});
}

// Builds up to three groups in page order: the product block, the links when there are any, and
// the data group. The groups are collected in a vector because the middle one is optional.
QWidget* about_section(SectionBuild& b) {
    auto* block = new QWidget;
    auto* bcol = new QVBoxLayout(block);
    bcol->setContentsMargins(0, 0, 0, 16);
    bcol->setSpacing(8);
    bcol->addWidget(text_label("korvid", b.theme.text, 18, 600));
    bcol->addWidget(
        capped_text("A terminal workspace by Ambrel: many terminals in one window, each with a name, a note "
                    "and a color, plus live resource monitors you can pop out.",
                    b.theme.muted, kTextSize, 520));
    bcol->addWidget(text_label(QStringLiteral("Version %1").arg(shown_version()), b.theme.muted, 12));

    std::vector<QWidget*> groups = {settings_group(b.theme, "About", {}, {block})};
    std::vector<AboutLink> links = about_links();
    // Works on a local list, so dropping entries leaves the source of the links alone. An address
    // of blanks trims to nothing and counts as missing, so it gets no button.
    std::erase_if(links, [](const AboutLink& link) { return link.address.trimmed().isEmpty(); });
    // A build without link addresses shows no "References" heading over nothing.
    if (!links.empty()) {
        // The links, in one row.
        auto* row = new QWidget;
        auto* lrow = new WrapRowLayout(row, 8);
        lrow->setContentsMargins(0, 8, 0, 8);
        for (const AboutLink& link : links) {
            // The URL is captured by value: the click comes long after this loop and its list of
            // links are gone.
            const QUrl url(link.address.trimmed());
            lrow->addWidget(page_button(b, link.id, link.label, false,
                                        [url](AppState&) { platform_services().open_url(url); }));
        }
        groups.push_back(settings_group(b.theme, "References", {}, {row}));
    }

    auto* reset_button = page_button(b, "reset-settings", "Reset settings", false, on_reset_settings_click);
    // The button and the question use opposite conditions on confirm_reset, so one of the two is
    // in view for any snapshot. Changing one condition without the other would show both or
    // neither.
    show_while(b, reset_button, [](const WindowSnapshot& snap) { return !snap.confirm_reset; });
    auto* question = wrap_text("Put every setting back to its default?", b.theme.text, kTextSize, 400);
    QWidget* confirm = new QWidget;
    // In a wrapping row the question and its two answers share a line when there is room, and the
    // answers move below it when there is not.
    auto* confirm_row = new WrapRowLayout(confirm, 8);
    confirm_row->addWidget(question);
    confirm_row->addWidget(page_button(b, "reset-yes", "Reset", true, on_reset_yes_click));
    confirm_row->addWidget(page_button(b, "reset-no", "Cancel", false, on_reset_no_click));
    confirm->setObjectName("reset-confirm");
    show_while(b, confirm, [](const WindowSnapshot& snap) { return snap.confirm_reset; });
    auto* reset_control = new QWidget;
    // Both states share one control. The layout skips hidden items, so the one out of view takes
    // no room, and a gap of 0 is enough because the two are not shown together.
    auto* reset_stack = new WrapRowLayout(reset_control, 0);
    reset_stack->addWidget(reset_button);
    reset_stack->addWidget(confirm);

    groups.push_back(settings_group(
        b.theme, "Your data", {},
        {settings_row(b.theme, "Settings file", {},
                      page_button(b, "show-store", "Show in folder", false,
                                  [](AppState&) { show_store_click_listener(); })),
         settings_row(b.theme, "Reset all settings",
                      "Restores every option to its default. Workspaces are kept.", reset_control)}));
    return container(groups);
}

}  // namespace korvid
