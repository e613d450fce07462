/*
 * Drives the settings setters against a real AppState with a temporary store folder, a fake shell
 * host and a resource feed. A setter repairs its value, writes it to the store, applies it to the
 * theme, the feed or the waiting panes, then queues one change notification and starts a delayed
 * save. The tests look at these effects separately: the store at once, the notification after
 * events are processed, and the file by waiting. The last test needs no state and checks how
 * terminal settings become a terminal configuration.
 */
#include "state/settings_changes.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

#include "common/test_util.h"
#include "resources/resource_feed.h"
#include "state/app_state.h"
#include "state/terminal_settings.h"
#include "terminal_fixture.h"
#include "theme/appearance.h"
#include "theme/global_theme.h"

using namespace korvid;
using korvid::testing::TestShellHost;
using korvid::testing::wait_until;

namespace {

class SettingsChanges : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A fixed desktop appearance keeps the results independent of the machine that runs the
        // tests.
        set_appearance_source(std::make_shared<FixedAppearance>(Appearance::Dark));
        state = std::make_unique<AppState>(LoadedStore{}, dir.path().toStdString());
        feed = std::make_unique<ResourceFeed>(2000, std::make_shared<SharedSampler>());
        state->resources = feed.get();
        state->set_shell_host(&host);
        // Counts the change signals; take_notifies reads the count and clears it.
        QObject::connect(state.get(), &Entity::changed, [this] { ++notifies; });
    }
    // The source is global to the process, so the platform's own is put back for the tests that
    // follow.
    void TearDown() override { set_appearance_source(nullptr); }

    const Settings& settings() const { return state->store.settings; }
    // Runs the queued notify; returns how many arrived since the last call.
    int take_notifies() {
        // Notifications are queued, so a count read without processing events would miss the
        // latest one. Tests also call this just before an action to throw away what earlier steps
        // left behind.
        QCoreApplication::processEvents();
        return std::exchange(notifies, 0);
    }
    // A file that is missing or cannot be parsed reads as default settings. A wait for a saved
    // value must therefore look for something that differs from the defaults, or check that the
    // file exists as well.
    Settings saved_settings() const {
        QFile f(dir.filePath(kStoreFileName));
        if (!f.open(QIODevice::ReadOnly)) return {};
        auto data = StoreData::from_json(f.readAll().toStdString());
        return data ? data->settings : Settings{};
    }

    // Members are destroyed in reverse order, so the folder and the host outlive the AppState that
    // was given them.
    QTemporaryDir dir;
    TestShellHost host;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ResourceFeed> feed;
    int notifies = 0;
};

}  // namespace

TEST_F(SettingsChanges, EverySetterStoresItsFieldNotifiesAndSaves) {
    // Each case sets a value that differs from the default, because a setter that did nothing
    // would otherwise pass.
    struct Case {
        const char* what;
        std::function<void(AppState&)> set;
        std::function<bool(const Settings&)> stored;
    } cases[] = {
        {"start maximized", [](AppState& s) { set_start_maximized(s, false); },
         [](const Settings& s) { return !s.window.start_maximized; }},
        {"restore on launch", [](AppState& s) { set_restore_on_launch(s, false); },
         [](const Settings& s) { return !s.workspaces.restore_on_launch; }},
        {"auto colour", [](AppState& s) { set_auto_color(s, false); },
         [](const Settings& s) { return !s.workspaces.auto_color; }},
        {"auto check", [](AppState& s) { set_auto_check(s, false); },
         [](const Settings& s) { return !s.updates.auto_check; }},
        {"cursor blink", [](AppState& s) { set_cursor_blink(s, true); },
         [](const Settings& s) { return s.terminal.cursor_blink; }},
        {"copy on select", [](AppState& s) { set_copy_on_select(s, true); },
         [](const Settings& s) { return s.terminal.copy_on_select; }},
        {"suggestions", [](AppState& s) { set_suggestions(s, false); },
         [](const Settings& s) { return !s.terminal.suggestions; }},
        {"pop-outs on top", [](AppState& s) { set_popout_always_on_top(s, false); },
         [](const Settings& s) { return !s.resources.popout_always_on_top; }},
        {"sidebar cpu", [](AppState& s) { set_sidebar_cpu(s, false); },
         [](const Settings& s) {
             // The four sidebar switches sit side by side, so each case also checks that a
             // neighbour is still on. This catches a setter that writes the wrong field or clears
             // the whole group.
             return !s.resources.show_in_sidebar.cpu && s.resources.show_in_sidebar.ram;
         }},
        {"sidebar ram", [](AppState& s) { set_sidebar_ram(s, false); },
         [](const Settings& s) {
             return !s.resources.show_in_sidebar.ram && s.resources.show_in_sidebar.disk;
         }},
        {"sidebar disk", [](AppState& s) { set_sidebar_disk(s, false); },
         [](const Settings& s) {
             return !s.resources.show_in_sidebar.disk && s.resources.show_in_sidebar.net;
         }},
        {"sidebar net", [](AppState& s) { set_sidebar_net(s, false); },
         [](const Settings& s) {
             return !s.resources.show_in_sidebar.net && s.resources.show_in_sidebar.cpu;
         }},
        {"theme", [](AppState& s) { set_theme(s, ThemeMode::Light); },
         [](const Settings& s) { return s.appearance.theme == ThemeMode::Light; }},
        {"cursor style", [](AppState& s) { set_cursor_style(s, CursorStyle::Bar); },
         [](const Settings& s) { return s.terminal.cursor_style == CursorStyle::Bar; }},
        {"font", [](AppState& s) { set_font(s, FontChoice::Custom); },
         [](const Settings& s) { return s.terminal.font == FontChoice::Custom; }},
        {"network unit", [](AppState& s) { set_network_unit(s, NetworkUnit::Bits); },
         [](const Settings& s) {
             // The font check shows that the Custom font of the case before is gone, so every case
             // really starts from the defaults.
             return s.terminal.font == FontChoice::GeistMono && s.resources.network_unit == NetworkUnit::Bits;
         }},
    };
    for (const Case& c : cases) {
        state->store.settings = Settings{};
        take_notifies();
        // Without cancelling, a save still pending from the previous case would make the check for
        // an active save pass even if this setter had started none.
        state->save_task.cancel();
        c.set(*state);
        EXPECT_TRUE(c.stored(settings())) << c.what;
        EXPECT_EQ(take_notifies(), 1) << c.what;
        EXPECT_TRUE(state->save_task.active()) << c.what;
    }
    // The last change reaches the file once the debounced save has run.
    ASSERT_TRUE(wait_until([&] { return saved_settings().resources.network_unit == NetworkUnit::Bits; }));
}

TEST_F(SettingsChanges, SettingTheValueItAlreadyHasStillNotifiesAndSaves) {
    // The call below only tests the unchanged case if the default is already true, so that is
    // asserted first.
    ASSERT_TRUE(settings().window.start_maximized);
    take_notifies();
    set_start_maximized(*state, true);
    EXPECT_EQ(take_notifies(), 1);
    EXPECT_TRUE(state->save_task.active());
    ASSERT_TRUE(wait_until([&] { return QFile::exists(dir.filePath(kStoreFileName)); }));
}

TEST_F(SettingsChanges, NumbersAreRepairedOnTheWayIn) {
    // Scrollback is clamped to 500..200000, with both ends allowed: 100 becomes 500 and 300000
    // becomes 200000. The interval is not clamped but has to be one of the offered values, so 3000
    // falls back to 2000 although it lies between valid ones.
    struct Case {
        const char* what;
        std::function<void(AppState&)> set;
        std::function<double(const Settings&)> read;
        double expected;
    } cases[] = {
        {"scrollback below", [](AppState& s) { set_scrollback(s, 100); },
         [](const Settings& s) { return double(s.terminal.scrollback); }, 500},
        {"scrollback above", [](AppState& s) { set_scrollback(s, 300000); },
         [](const Settings& s) { return double(s.terminal.scrollback); }, 200000},
        {"scrollback lowest", [](AppState& s) { set_scrollback(s, 500); },
         [](const Settings& s) { return double(s.terminal.scrollback); }, 500},
        {"scrollback highest", [](AppState& s) { set_scrollback(s, 200000); },
         [](const Settings& s) { return double(s.terminal.scrollback); }, 200000},
        {"interval not offered", [](AppState& s) { set_interval_ms(s, 3000); },
         [](const Settings& s) { return double(s.resources.interval_ms); }, 2000},
        {"interval offered", [](AppState& s) { set_interval_ms(s, 5000); },
         [](const Settings& s) { return double(s.resources.interval_ms); }, 5000},
    };
    for (const Case& c : cases) {
        state->store.settings = Settings{};
        c.set(*state);
        EXPECT_EQ(c.read(settings()), c.expected) << c.what;
    }
}

TEST_F(SettingsChanges, SteppersStopAtTheirLimits) {
    struct Case {
        const char* what;
        double start;
        // The steppers take no value; they read the current one from the store, which is why each
        // case carries a start.
        void (*step)(AppState&);
        bool font;  // else line height
        double expected;
    } cases[] = {
        {"font up at top", 32.0, increase_font_size, true, 32.0},
        {"font down at bottom", 9.0, decrease_font_size, true, 9.0},
        {"font up", 13.0, increase_font_size, true, 14.0},
        {"font down", 13.0, decrease_font_size, true, 12.0},
        {"font up near top", 31.5, increase_font_size, true, 32.0},
        {"line up at top", 2.0, increase_line_height, false, 2.0},
        {"line down at bottom", 1.0, decrease_line_height, false, 1.0},
        {"line up", 1.25, increase_line_height, false, 1.30},
        {"line down", 1.25, decrease_line_height, false, 1.20},
    };
    // The start is written straight into the store, so it causes no notification of its own. A
    // font step is 1 and a line height step is 0.05, and the result is held at the limit: 31.5
    // plus 1 would be 32.5 and stops at 32.
    for (const Case& c : cases) {
        (c.font ? state->store.settings.terminal.font_size : state->store.settings.terminal.line_height) =
            c.start;
        take_notifies();
        c.step(*state);
        const double got = c.font ? settings().terminal.font_size : settings().terminal.line_height;
        // Steps of 0.05 have no exact binary form, so the result is compared with a tolerance.
        EXPECT_NEAR(got, c.expected, 1e-9) << c.what;
        EXPECT_EQ(take_notifies(), 1) << c.what;  // even when nothing changed
    }
}

TEST_F(SettingsChanges, TextSettings) {
    set_text_setting(*state, "shell", "  zsh \t");
    EXPECT_EQ(settings().terminal.shell, "zsh");
    set_text_setting(*state, "start_directory", "\u3000/srv/x\u00a0");  // Unicode spaces go too
    EXPECT_EQ(settings().terminal.start_directory, "/srv/x");
    set_text_setting(*state, "custom_font", " Iosevka Term ");
    EXPECT_EQ(settings().terminal.custom_font_family, "Iosevka Term");
    // A field name that is neither the shell nor the start directory goes to the custom font
    // family; there is no error for an unknown name.
    set_text_setting(*state, "anything else", "Fira Code");
    EXPECT_EQ(settings().terminal.custom_font_family, "Fira Code");

    // The picker's answer is kept exactly, spaces included.
    set_start_directory(*state, " /home/me/my dir ");
    EXPECT_EQ(settings().terminal.start_directory, " /home/me/my dir ");

    // Byte limits cut at a character boundary: 199 ASCII bytes then a 2-byte character
    // would end at 201 bytes, so the character goes whole.
    set_text_setting(*state, "custom_font", std::string(199, 'a') + "\u00e9" + "tail");
    EXPECT_EQ(settings().terminal.custom_font_family, std::string(199, 'a'));
    set_text_setting(*state, "shell", std::string(600, 'x'));
    // The shell is cut at 500 bytes; with plain ASCII the cut falls exactly on the limit.
    EXPECT_EQ(settings().terminal.shell.size(), 500u);
    set_start_directory(*state, "/" + std::string(998, 'd') + "\u20ac");
    // The path has 999 bytes before the euro sign, which takes 3 more. The whole would be 1002
    // bytes, over the limit, so the sign is dropped entirely and 999 bytes remain.
    EXPECT_EQ(settings().terminal.start_directory, "/" + std::string(998, 'd'));

    // Only spaces leave an empty family, and a custom-font terminal falls back.
    set_text_setting(*state, "custom_font", "   ");
    EXPECT_EQ(settings().terminal.custom_font_family, "");
    set_font(*state, FontChoice::Custom);
    // The fallback happens when the configuration is built; the stored family stays empty.
    EXPECT_EQ(terminal_config_from_settings(settings().terminal, Theme::make_dark()).font_family,
              "DejaVu Sans Mono");
}

TEST_F(SettingsChanges, ApplyInstallsTheThemeOfTheSettingAndTheDesktop) {
    struct Case {
        // Only System follows the desktop. Light and Dark are each paired with the opposite
        // desktop, to show that the setting wins.
        ThemeMode mode;
        Appearance desktop;
        bool dark;
    } cases[] = {
        {ThemeMode::System, Appearance::Dark, true},
        {ThemeMode::System, Appearance::Light, false},
        {ThemeMode::Light, Appearance::Dark, false},
        {ThemeMode::Dark, Appearance::Light, true},
    };
    for (const Case& c : cases) {
        set_appearance_source(std::make_shared<FixedAppearance>(c.desktop));
        // Starting from the opposite theme means the check below fails if nothing is installed. It
        // comes before the observer is added, so this replacement is not counted.
        install_theme(c.dark ? Theme::make_light() : Theme::make_dark());  // the opposite
        int replaced = 0;
        QObject context;
        Subscription sub = observe_theme(&context, [&] { ++replaced; });
        set_theme(*state, c.mode);
        EXPECT_EQ(current_theme().dark, c.dark) << int(c.mode) << "/" << int(c.desktop);
        // One change of the setting must replace the theme once, as every replacement calls all
        // observers.
        EXPECT_EQ(replaced, 1);
    }
}

TEST_F(SettingsChanges, ApplyGivesTheFeedItsInterval) {
    set_interval_ms(*state, 5000);
    EXPECT_EQ(feed->interval_ms(), 5000u);
    set_interval_ms(*state, 1000);
    EXPECT_EQ(feed->interval_ms(), 1000u);
    // The feed is at 1000 here, so 2000 shows that a value not on offer selects the default and
    // does not simply leave the old interval in place.
    set_interval_ms(*state, 3000);  // not offered: back to the default
    EXPECT_EQ(feed->interval_ms(), 2000u);
}

// Panes whose shell could not start try again when the shell setting gets a new value,
// whichever way it comes; other settings, and the same value again, start nothing.
TEST_F(SettingsChanges, ANewShellSettingStartsThePanesWithoutAShell) {
    struct Case {
        const char* what;
        std::function<void(AppState&)> change;
        // The cases build on each other and their order matters: the shell set by one is the old
        // value for the next. " fish " is trimmed to the stored fish and starts nothing, and the
        // first reset empties the shell, so the second finds no change. The last case changes it
        // twice, to zsh and back to empty, which gives 2.
        int starts;
    } cases[] = {
        {"a new shell", [](AppState& s) { set_text_setting(s, "shell", "fish"); }, 1},
        {"the same shell again", [](AppState& s) { set_text_setting(s, "shell", " fish "); }, 0},
        {"another text field", [](AppState& s) { set_text_setting(s, "custom_font", "fish"); }, 0},
        {"a switch", [](AppState& s) { set_suggestions(s, false); }, 0},
        {"the start folder", [](AppState& s) { set_start_directory(s, "/tmp"); }, 0},
        {"reset, which empties the shell", [](AppState& s) { reset_settings(s); }, 1},
        {"reset again", [](AppState& s) { reset_settings(s); }, 0},
        {"the shell emptied",
         [](AppState& s) {
             set_text_setting(s, "shell", "zsh");
             set_text_setting(s, "shell", "");
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the counter is cleared between cases; the settings carry over.
        host.start_calls = 0;
        c.change(*state);
        EXPECT_EQ(host.start_calls, c.starts);
    }
}

TEST_F(SettingsChanges, ResetRestoresDefaultsAndKeepsWorkspaces) {
    set_font(*state, FontChoice::Custom);
    set_text_setting(*state, "custom_font", "Iosevka");
    set_theme(*state, ThemeMode::Dark);
    set_interval_ms(*state, 5000);
    state->store.pane_cwds["p1"] = "/tmp";
    // This is a copy, so it keeps the state from before the reset for the comparison below.
    const auto workspaces_before = state->store.workspaces;
    // With no workspaces at all, the comparison after the reset would prove nothing.
    ASSERT_TRUE(workspaces_before && !workspaces_before->workspaces.empty());
    // The theme in place is dark, from the setting above. With a light desktop, the reset has to
    // apply the System mode again to end up light.
    set_appearance_source(std::make_shared<FixedAppearance>(Appearance::Light));
    take_notifies();

    reset_settings(*state);
    EXPECT_EQ(settings(), Settings{});
    EXPECT_EQ(terminal_font_family(settings().terminal), "Geist Mono");
    EXPECT_EQ(settings().appearance.theme, ThemeMode::System);
    EXPECT_EQ(feed->interval_ms(), 2000u);
    EXPECT_FALSE(current_theme().dark);  // System on a light desktop
    EXPECT_EQ(state->store.workspaces, workspaces_before);
    EXPECT_EQ(state->store.pane_cwds.at("p1"), "/tmp");
    // A reset changes many fields but announces them together, once.
    EXPECT_EQ(take_notifies(), 1);
    // Default settings are also what a missing file reads as, so the existence check is needed to
    // know that a save took place.
    ASSERT_TRUE(wait_until(
        [&] { return saved_settings() == Settings{} && QFile::exists(dir.filePath(kStoreFileName)); }));
}

TEST(TerminalSettings, ConfigFromSettings) {
    // The values set here are unusual on purpose, so a field that is not carried over shows up in
    // the checks below.
    TerminalSettings t;
    t.font = FontChoice::System;
    t.font_size = 15.0;
    t.line_height = 1.35;
    t.scrollback = 4321;
    t.cursor_blink = true;
    t.cursor_style = CursorStyle::Underline;
    const TerminalConfig c = terminal_config_from_settings(t, Theme::make_light());
    EXPECT_EQ(c.font_family, "DejaVu Sans Mono");
    EXPECT_EQ(c.cols, 80u);
    EXPECT_EQ(c.rows, 24u);
    EXPECT_EQ(c.scrollback, 4321u);
    EXPECT_EQ(c.padding, (std::array<float, 4>{8, 8, 8, 8}));
    EXPECT_EQ(c.palette, Theme::make_light().terminal_palette());
    // The settings hold doubles and the configuration holds floats, so 1.35 is compared as a
    // float.
    EXPECT_FLOAT_EQ(c.font_size, 15.0f);
    EXPECT_FLOAT_EQ(c.line_height, 1.35f);
    EXPECT_TRUE(c.cursor_blink);
    EXPECT_EQ(c.cursor_shape, 1);

    // The custom name counts only with FontChoice::Custom. It is trimmed of Unicode spaces such as
    // U+2003, and if nothing is left the family is the same one that System uses.
    struct FontCase {
        FontChoice font;
        const char* custom;
        const char* family;
    } fonts[] = {
        {FontChoice::GeistMono, "Ignored", "Geist Mono"},
        {FontChoice::System, "Ignored", "DejaVu Sans Mono"},
        {FontChoice::Custom, "  Fira Code\u2003", "Fira Code"},
        {FontChoice::Custom, " \t ", "DejaVu Sans Mono"},
        {FontChoice::Custom, "", "DejaVu Sans Mono"},
    };
    for (const FontCase& f : fonts) {
        t.font = f.font;
        t.custom_font_family = f.custom;
        EXPECT_EQ(terminal_font_family(t), f.family) << f.custom;
    }
    // The configuration carries the cursor style as a plain number, so this mapping has to stay
    // fixed.
    EXPECT_EQ(cursor_shape_byte(CursorStyle::Block), 0);
    EXPECT_EQ(cursor_shape_byte(CursorStyle::Underline), 1);
    EXPECT_EQ(cursor_shape_byte(CursorStyle::Bar), 2);
}
