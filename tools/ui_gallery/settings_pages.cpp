// The settings page, one picture per section in both themes, and the About
// section with the reset confirmation showing.

#include <QTemporaryDir>
#include <QVBoxLayout>

#include "gallery.h"
#include "state/app_state.h"
#include "ui/parts/colors.h"
#include "ui/settings/settings_page.h"
#include "ui/text_input/text_input.h"

namespace korvid::gallery {
namespace {

// One state for the gallery's lifetime, saving into a folder of its own.
AppState& gallery_state() {
    // Declared before state, which is built from its path. The state is never deleted and is
    // shared by the pages of this file, so a page puts its variations into its snapshot and not in
    // here.
    static QTemporaryDir dir;
    static AppState* state = new AppState(LoadedStore{StoreData{}, std::nullopt}, dir.path().toStdString());
    return *state;
}

// Renders a single section, once, from a hand-made snapshot. The registrations below pass 0 for
// appearance up to 6 for about; confirm and status go straight into the snapshot.
QWidget* settings_page(Page& page, int section, bool confirm, UpdateStatus status) {
    auto* host = new QWidget(page.parent());
    // A plain child widget does not paint a background of its own, so the host fills itself with
    // the theme's colour.
    host->setAutoFillBackground(true);
    QPalette pal = host->palette();
    pal.setColor(QPalette::Window, qcolor(page.theme().background));
    host->setPalette(pal);
    auto* settings = new SettingsPage(host);
    auto* fill = new QVBoxLayout(host);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(settings);
    WindowSnapshot snap;
    snap.window_id = "main";
    // A copy, so the overrides below stay in this snapshot and do not leak into the other pages
    // through the shared state.
    snap.settings = gallery_state().store.settings;
    snap.settings.terminal.font = FontChoice::Custom;
    snap.settings.terminal.custom_font_family = "JetBrains Mono";
    snap.settings.terminal.shell = "fish";
    snap.settings_open = true;
    snap.settings_section = std::uint8_t(section);
    snap.confirm_reset = confirm;
    snap.update_status = std::move(status);
    // Only the terminal section is given text fields. They are keyed by setting id, and their
    // texts repeat the shell and font set above, so field and setting agree; start_directory stays
    // empty.
    if (section == 1) {
        for (const char* id : {"shell", "start_directory", "custom_font"}) {
            // Comparing with a std::string compares the characters; two char pointers would
            // compare addresses.
            const std::string v = id == std::string("shell")         ? "fish"
                                  : id == std::string("custom_font") ? "JetBrains Mono"
                                                                     : "";
            snap.settings_inputs[id] = new_settings_text_input(id, v, host);
        }
    }
    settings->render(snap, page.theme(), gallery_state());
    page.shot("page");
    return host;
}

const QSize kSize(1000, 760);

KORVID_GALLERY_PAGE(
    "settings-appearance", [](Page& p) { return settings_page(p, 0, false, UpdateStatus::Idle{}); }, kSize);
// The one page that does not use kSize: it is 340 pixels taller.
KORVID_GALLERY_PAGE(
    "settings-terminal", [](Page& p) { return settings_page(p, 1, false, UpdateStatus::Idle{}); },
    QSize(1000, 1100));
KORVID_GALLERY_PAGE(
    "settings-workspaces", [](Page& p) { return settings_page(p, 2, false, UpdateStatus::Idle{}); }, kSize);
KORVID_GALLERY_PAGE(
    "settings-resources", [](Page& p) { return settings_page(p, 3, false, UpdateStatus::Idle{}); }, kSize);
KORVID_GALLERY_PAGE(
    "settings-updates",
    [](Page& p) {
        return settings_page(p, 4, false, UpdateStatus::Available{"0.3.0", ""});
    },
    kSize);
KORVID_GALLERY_PAGE(
    "settings-shortcuts", [](Page& p) { return settings_page(p, 5, false, UpdateStatus::Idle{}); }, kSize);
KORVID_GALLERY_PAGE(
    "settings-about", [](Page& p) { return settings_page(p, 6, false, UpdateStatus::Idle{}); }, kSize);
// The same section as the page before, with confirm set so that the reset confirmation shows.
KORVID_GALLERY_PAGE(
    "settings-about-reset", [](Page& p) { return settings_page(p, 6, true, UpdateStatus::Idle{}); }, kSize);

}  // namespace
}  // namespace korvid::gallery
