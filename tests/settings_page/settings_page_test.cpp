// The settings page against a running korvid: real windows, real shells, a
// temporary configuration folder. The page is registered with the pane grid as
// start-up does and shown by each window's own render; clicks go to the
// controls found by their element ids.

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <optional>

#include "common/test_util.h"
#include "common/text_fit.h"
#include "state/live_terminals.h"
#include "state/settings_changes.h"
#include "terminal-view/widgets/view.h"
#include "theme/global_theme.h"
#include "ui/glue/platform.h"
#include "ui/glue/settings_glue.h"
#include "ui/panes/panes_view.h"
#include "ui/parts/element_id.h"
#include "ui/settings/about_links.h"
#include "ui/settings/settings_page.h"
#include "ui/text_input/text_input.h"
#include "updater/build_settings.h"
#include "settings_page/settings_fixture.h"
#include "windows/app_fixture.h"

namespace korvid {
namespace {

using testing::AppFixture;
using testing::SettingsPageTest;
using testing::wait_until;

// ---------------------------------------------------------------- every control

struct ControlRow {
    // Index of the section in the navigation. The loop selects it before looking for the control,
    // because the page builds just the selected section and an id from another one would not be
    // found.
    int section;
    const char* id;
    // Prepares the settings before the page renders (default settings otherwise).
    std::function<void(Settings&)> before;
    // Judged against the live settings after the click, so it has to be false for the row's
    // starting settings if it is to prove anything by itself.
    std::function<bool(const Settings&)> after;
};

// Table-driven: one click per row, each from its own starting settings. A row that expects a
// default value first moves the setting away from it, as theme:0 starts from Dark and scrollback:2
// from 5000; otherwise its check would hold even if the click did nothing. The second theme:0 row
// leaves the default in place on purpose and proves itself through the save alone.
TEST_F(SettingsPageTest, EveryControlSendsItsValueAndSaves) {
    start_with({"main"});
    // Copied into the switch rows, which expect the opposite of the default. They stay right if a
    // default for one of those switches is changed, while the chip rows name their values
    // outright.
    const Settings d;
    auto none = [](Settings&) {};
    const std::vector<ControlRow> rows = {
        {0, "theme:0", [](Settings& s) { s.appearance.theme = ThemeMode::Dark; },
         [](const Settings& s) { return s.appearance.theme == ThemeMode::System; }},
        // The chip already selected sends its value again, and the save is still scheduled.
        {0, "theme:0", none, [](const Settings& s) { return s.appearance.theme == ThemeMode::System; }},
        {0, "theme:1", none, [](const Settings& s) { return s.appearance.theme == ThemeMode::Light; }},
        {0, "theme:2", none, [](const Settings& s) { return s.appearance.theme == ThemeMode::Dark; }},
        {0, "maximized", none,
         [d](const Settings& s) { return s.window.start_maximized == !d.window.start_maximized; }},
        {1, "font:0", [](Settings& s) { s.terminal.font = FontChoice::Custom; },
         [](const Settings& s) { return s.terminal.font == FontChoice::GeistMono; }},
        {1, "font:1", none, [](const Settings& s) { return s.terminal.font == FontChoice::System; }},
        {1, "font:2", none, [](const Settings& s) { return s.terminal.font == FontChoice::Custom; }},
        {1, "size:0", none, [](const Settings& s) { return s.terminal.font_size == 12.0; }},
        {1, "size:1", none, [](const Settings& s) { return s.terminal.font_size == 14.0; }},
        {1, "height:0", none,
         [](const Settings& s) { return std::abs(s.terminal.line_height - 1.20) < 1e-9; }},
        {1, "height:1", none,
         [](const Settings& s) { return std::abs(s.terminal.line_height - 1.30) < 1e-9; }},
        {1, "cursor:0", [](Settings& s) { s.terminal.cursor_style = CursorStyle::Bar; },
         [](const Settings& s) { return s.terminal.cursor_style == CursorStyle::Block; }},
        {1, "cursor:1", none, [](const Settings& s) { return s.terminal.cursor_style == CursorStyle::Bar; }},
        {1, "cursor:2", none,
         [](const Settings& s) { return s.terminal.cursor_style == CursorStyle::Underline; }},
        {1, "blink", none,
         [d](const Settings& s) { return s.terminal.cursor_blink == !d.terminal.cursor_blink; }},
        {1, "scrollback:0", none, [](const Settings& s) { return s.terminal.scrollback == 1000; }},
        {1, "scrollback:1", none, [](const Settings& s) { return s.terminal.scrollback == 5000; }},
        {1, "scrollback:2", [](Settings& s) { s.terminal.scrollback = 5000; },
         [](const Settings& s) { return s.terminal.scrollback == 10000; }},
        {1, "scrollback:3", none, [](const Settings& s) { return s.terminal.scrollback == 50000; }},
        {1, "scrollback:4", none, [](const Settings& s) { return s.terminal.scrollback == 200000; }},
        {1, "copy-select", none,
         [d](const Settings& s) { return s.terminal.copy_on_select == !d.terminal.copy_on_select; }},
        {1, "suggestions", none,
         [d](const Settings& s) { return s.terminal.suggestions == !d.terminal.suggestions; }},
        {2, "restore", none,
         [d](const Settings& s) {
             // A switch row has no fixed target: the page shows the default when it is clicked, so
             // the value sent must be the negation of that default.
             return s.workspaces.restore_on_launch == !d.workspaces.restore_on_launch;
         }},
        {2, "auto-color", none,
         [d](const Settings& s) { return s.workspaces.auto_color == !d.workspaces.auto_color; }},
        {3, "interval:0", none, [](const Settings& s) { return s.resources.interval_ms == 1000; }},
        {3, "interval:1", [](Settings& s) { s.resources.interval_ms = 5000; },
         [](const Settings& s) { return s.resources.interval_ms == 2000; }},
        {3, "interval:2", none, [](const Settings& s) { return s.resources.interval_ms == 5000; }},
        {3, "unit:0", [](Settings& s) { s.resources.network_unit = NetworkUnit::Bits; },
         [](const Settings& s) { return s.resources.network_unit == NetworkUnit::Bytes; }},
        {3, "unit:1", none, [](const Settings& s) { return s.resources.network_unit == NetworkUnit::Bits; }},
        {3, "on-top", none,
         [d](const Settings& s) {
             return s.resources.popout_always_on_top == !d.resources.popout_always_on_top;
         }},
        {3, "sb-cpu", none, [](const Settings& s) { return !s.resources.show_in_sidebar.cpu; }},
        {3, "sb-ram", none, [](const Settings& s) { return !s.resources.show_in_sidebar.ram; }},
        {3, "sb-disk", none, [](const Settings& s) { return !s.resources.show_in_sidebar.disk; }},
        {3, "sb-net", [](Settings& s) { s.resources.show_in_sidebar.net = false; },
         [](const Settings& s) { return s.resources.show_in_sidebar.net; }},
        {4, "auto-check", none,
         [d](const Settings& s) { return s.updates.auto_check == !d.updates.auto_check; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " in section " + std::to_string(row.section));
        // Built anew for each row, so nothing a former click changed can leak into the next one
        // and the rows can be reordered or extended freely.
        Settings s;
        row.before(s);
        state().store.settings = s;
        // The settings were put straight into the store, not through a setter, so they are applied
        // by hand here before the page is told to render them.
        apply_settings(state());
        state().settings_section = std::uint8_t(row.section);
        state().notify();
        render();
        ASSERT_EQ(page()->shown_section(), row.section);
        // The previous row's click left a save scheduled. Dropping it here means that saving()
        // below can be true just because of this row's click.
        state().save_task.cancel();
        click(row.id);
        EXPECT_TRUE(row.after(settings()));
        EXPECT_TRUE(saving());
    }
}

TEST_F(SettingsPageTest, ASwitchSendsTheNegationOfWhatItShowed) {
    start_with({"main"}, 1);
    // The steps below count on blinking being off at first; a changed default stops the test here
    // instead of failing later in a confusing way.
    ASSERT_FALSE(settings().terminal.cursor_blink);
    auto* sw = find<SettingsSwitch>("blink");
    ASSERT_NE(sw, nullptr);
    EXPECT_FALSE(sw->is_on());
    // Two clicks before the page renders again send the same value twice.
    click("blink", "main", false);
    // Neither click renders, so the switch still shows off and both send "not off". The setting
    // goes to true and stays true. Had the click flipped the stored value instead, the second one
    // would have brought it back to false.
    click("blink", "main", false);
    EXPECT_TRUE(settings().terminal.cursor_blink);
    render();
    EXPECT_TRUE(sw->is_on());
    // The switch has now rendered as on, so this click sends false. It shows that the value sent
    // follows the last render.
    click("blink");
    EXPECT_FALSE(settings().terminal.cursor_blink);
    EXPECT_FALSE(sw->is_on());
}

TEST_F(SettingsPageTest, NavigationSelectsOneSectionAndItsGroups) {
    start_with({"main"});
    const char* labels[] = {"Appearance", "Terminal",  "Workspaces", "Resources",
                            "Updates",    "Shortcuts", "About"};
    for (int i = 0; i < 7; ++i) {
        auto* e = find<NavEntry>(element_id("settings-nav", std::size_t(i)));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->label(), labels[i]);
    }
    EXPECT_EQ(find<NavEntry>("settings-back")->label(), "Terminals");
    // Runs from 6 down to 0 so that the first click is a real change from section 0, and so that
    // the loop ends on section 0, which the two lookups after it rely on.
    for (int i = 6; i >= 0; --i) {
        click(element_id("settings-nav", std::size_t(i)));
        EXPECT_EQ(state().settings_section, i);
        EXPECT_EQ(page()->shown_section(), i);
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(find<NavEntry>(element_id("settings-nav", std::size_t(j)))->is_selected(), i == j);
    }
    // Only the selected section is built.
    EXPECT_NE(find("theme:0"), nullptr);
    // "blink" belongs to section 1. A null result means the control does not exist at present,
    // which is stronger than its being hidden.
    EXPECT_EQ(find("blink"), nullptr);
    // The content column is at most 720 px wide and scrolls.
    for (MainWindow* w : app->main_windows()) w->resize(1400, 300);
    // The Terminal section is taller than a 300 px window, which gives the scroll bar a range. At
    // 1400 px wide the page has more room than 720 px, so the width limit is truly put to the
    // test.
    click(element_id("settings-nav", 1));
    // value(0) yields null for an empty list, so a page without children fails at the assert below
    // and does not read past the end.
    QWidget* column = find("settings-content")->findChildren<QWidget*>().value(0);
    ASSERT_NE(column, nullptr);
    EXPECT_GT(find<QScrollArea>("settings-content")->verticalScrollBar()->maximum(), 0);
    for (QWidget* c :
         find<QScrollArea>("settings-content")->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_LE(c->width(), 720);
}

// ---------------------------------------------------------------- Terminal section

TEST_F(SettingsPageTest, SteppersStopAtTheirBoundsAndStillSave) {
    start_with({"main"}, 1);
    // Looks the label up again at each call, e.g. "size" gives "size-value", so the text is the
    // one on show at that moment.
    auto value = [&](const char* name) { return find<QLabel>(QStringLiteral("%1-value").arg(name))->text(); };
    struct Step {
        double before;
        const char* id;
        double after;
        const char* shown_before;
        const char* shown_after;
    };
    // Font size moves by 1 px between 9 and 32. At a bound the click leaves the value alone: 32
    // stays 32. The last row shows that a fractional size keeps its fraction: 13.5 becomes 12.5
    // and is not rounded to 12 or 13.
    const std::vector<Step> size_steps = {
        {32, "size:1", 32, "32 px", "32 px"},
        {9, "size:0", 9, "9 px", "9 px"},
        {13.5, "size:0", 12.5, "13.5 px", "12.5 px"},
    };
    for (const auto& st : size_steps) {
        SCOPED_TRACE(st.shown_before);
        state().store.settings.terminal.font_size = st.before;
        state().notify();
        render();
        EXPECT_EQ(value("size"), st.shown_before);
        // Even a click that changes nothing at a bound has to schedule a save, so any pending one
        // is removed before it.
        state().save_task.cancel();
        click(st.id);
        EXPECT_EQ(settings().terminal.font_size, st.after);
        EXPECT_TRUE(saving());
        EXPECT_EQ(value("size"), st.shown_after);
    }
    // Line height moves by 0.05 between 1.0 and 2.0, and the label has two decimals throughout:
    // 1.25 goes to 1.30, shown as "1.30" and not "1.3".
    const std::vector<Step> height_steps = {
        {1.25, "height:1", 1.30, "1.25", "1.30"},
        {2.0, "height:1", 2.0, "2.00", "2.00"},
        {1.0, "height:0", 1.0, "1.00", "1.00"},
    };
    for (const auto& st : height_steps) {
        SCOPED_TRACE(st.shown_before);
        state().store.settings.terminal.line_height = st.before;
        state().notify();
        render();
        EXPECT_EQ(value("height"), st.shown_before);
        state().save_task.cancel();
        click(st.id);
        // Compared with a tolerance because 0.05 and 1.30 have no exact binary form. The font
        // sizes above are whole or half numbers, which are exact, so they can be compared for
        // equality.
        EXPECT_NEAR(settings().terminal.line_height, st.after, 1e-9);
        EXPECT_TRUE(saving());
        EXPECT_EQ(value("height"), st.shown_after);
    }
}

TEST_F(SettingsPageTest, ScrollbackOutsideTheChipsAndTheFontFamilyRow) {
    start_with({"main"}, 1);
    // The chips stand for 1000, 5000, 10000, 50000 and 200000. A stored 2000 matches none of them,
    // and the page must show that by selecting no chip instead of the nearest one.
    state().store.settings.terminal.scrollback = 2000;
    state().notify();
    render();
    for (int k = 0; k < 5; ++k)
        EXPECT_FALSE(find<Chip>(element_id("scrollback", std::size_t(k)))->is_selected()) << k;
    click("scrollback:4");
    EXPECT_EQ(settings().terminal.scrollback, 200000u);
    EXPECT_TRUE(find<Chip>("scrollback:4")->is_selected());

    // The box exists whichever font is chosen and is merely hidden, so it can be looked up once
    // and its visibility followed through the clicks below.
    QWidget* box = find("field-box-custom_font");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisibleTo(page()));
    click("font:2");
    EXPECT_TRUE(box->isVisibleTo(page()));
    ASSERT_NE(field("custom_font"), nullptr);
    // field() asks the window's root for the input, not the page, so this check ties the two
    // together: the input really sits inside the page's box.
    EXPECT_EQ(field("custom_font")->parentWidget(), box);
    // Written without a notify, since the next click renders anyway. Going back to a built-in font
    // has to hide the row but keep the family name for later.
    state().store.settings.terminal.custom_font_family = "Fira Code";
    click("font:0");
    EXPECT_FALSE(box->isVisibleTo(page()));
    EXPECT_EQ(settings().terminal.custom_font_family, "Fira Code");
}

TEST_F(SettingsPageTest, TextFieldsStoreOnEnterOrLeavingOnly) {
    start_with({"main"}, 1);
    // Qt gives keyboard focus to widgets of the active window, so without this the focus checks
    // and the "leaving the field" steps below would have nothing to work on.
    activate("main");
    TextInput* shell = field("shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->parentWidget(), find("field-box-shell"));
    shell->focus();
    ASSERT_TRUE(shell->is_focused());
    QTest::keyClicks(shell, "  fish  ");
    render();
    EXPECT_EQ(settings().terminal.shell, "");
    // A render while typing keeps the field, its text and its focus.
    ASSERT_TRUE(shell->is_focused());
    state().notify();
    render();
    // The same pointer as before: the render must reuse the input. A new one would lose the typed
    // text and the focus, neither of which is in the settings yet.
    ASSERT_EQ(field("shell"), shell);
    EXPECT_EQ(shell->content(), "  fish  ");
    EXPECT_TRUE(shell->is_focused());
    EXPECT_EQ(settings().terminal.shell, "");
    QTest::keyClick(shell, Qt::Key_Return);
    render();
    // Enter stores the text without its outer spaces: "  fish  " becomes "fish".
    EXPECT_EQ(settings().terminal.shell, "fish");

    // Using another control while typing stores what was typed: the press leaves the field.
    shell = field("shell");
    shell->focus();
    // Selects the stored "fish" so that the typing replaces it; the expected value is exactly
    // "fish -l".
    QTest::keyClick(shell, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(shell, "fish -l");
    click("blink");
    EXPECT_EQ(settings().terminal.shell, "fish -l");
    EXPECT_FALSE(field("shell")->is_focused());

    // Leaving the field stores the trimmed text.
    TextInput* start_dir = field("start_directory");
    ASSERT_NE(start_dir, nullptr);
    start_dir->focus();
    QTest::keyClicks(start_dir, " /srv ");
    render();
    EXPECT_EQ(settings().terminal.start_directory, "");
    // Moving the focus to another field stands for leaving this one; no Enter is pressed, and the
    // text is stored all the same.
    field("shell")->focus();
    render();
    EXPECT_EQ(settings().terminal.start_directory, "/srv");
}

TEST_F(SettingsPageTest, ChooseFolderFillsTheUnfocusedFieldAndCancelChangesNothing) {
    start_with({"main"}, 1);
    click("choose-dir");
    ASSERT_EQ(rec->prompts.size(), 1);
    EXPECT_EQ(rec->prompts[0], QString::fromUtf8("Choose the folder new terminals start in"));
    // No answer (the prompt was cancelled): nothing changes.
    rec->pending_prompt = {};
    render();
    EXPECT_EQ(settings().terminal.start_directory, "");
    click("choose-dir");
    // Cancelled after the click but before the answer, so the save checked below must come from
    // the answer and not from asking.
    state().save_task.cancel();
    rec->answer_prompt("/opt/projects");
    render();
    EXPECT_EQ(settings().terminal.start_directory, "/opt/projects");
    EXPECT_TRUE(saving());
    render();
    ASSERT_NE(field("start_directory"), nullptr);
    EXPECT_EQ(field("start_directory")->content(), "/opt/projects");
    EXPECT_EQ(field("start_directory")->parentWidget(), find("field-box-start_directory"));
}

// ---------------------------------------------------------------- two windows

TEST_F(SettingsPageTest, SectionAndConfirmationAreSharedBackIsPerWindow) {
    start_with({"main", "w2"});
    // The section is one value in the shared state, so a click in w2 also moves main. What is kept
    // per window, under its id, is whether the page is open.
    click("settings-nav:4", "w2");
    EXPECT_EQ(page("main")->shown_section(), 4);
    EXPECT_EQ(page("w2")->shown_section(), 4);

    click("settings-nav:6", "main");
    click("reset-settings", "main");
    for (const char* w : {"main", "w2"}) {
        // isVisibleTo asks whether the page itself would show the widget, whatever the state of
        // the window around it. The question and the button that asks it take each other's place
        // in both windows.
        EXPECT_TRUE(find("reset-confirm", w)->isVisibleTo(page(w))) << w;
        EXPECT_FALSE(find("reset-settings", w)->isVisibleTo(page(w))) << w;
    }
    // Leaving the section keeps the confirmation.
    click("settings-nav:0", "w2");
    click("settings-nav:6", "w2");
    EXPECT_TRUE(find("reset-confirm", "main")->isVisibleTo(page("main")));
    click("reset-no", "w2");
    EXPECT_FALSE(find("reset-confirm", "main")->isVisibleTo(page("main")));
    EXPECT_FALSE(state().confirm_reset);

    click("settings-back", "w2");
    EXPECT_FALSE(state().settings_open["w2"]);
    EXPECT_TRUE(state().settings_open["main"]);
    EXPECT_FALSE(page("w2")->isVisible());
    EXPECT_TRUE(page("main")->isVisible());
    // The page opens again on the section last chosen.
    state().settings_open["w2"] = true;
    state().notify();
    render();
    // Going back closed the page in w2 without touching the chosen section, so it reopens on 6 and
    // not on 0.
    EXPECT_EQ(page("w2")->shown_section(), 6);
}

TEST_F(SettingsPageTest, ResetKeepsEveryWorkspaceAndShell) {
    start_with({"main", "w2"}, 6);
    LiveTerminals* shells = live_terminals_of(state());
    ASSERT_NE(shells, nullptr);
    // Two windows with one pane each make two shells, and they take a while to start. Both have to
    // be running before their process ids are noted, or the comparison after the reset would be of
    // a moving list.
    ASSERT_TRUE(wait_until([&] { return shells->running_shell_pids().size() == 2; }));
    const auto pids = shells->running_shell_pids();
    const auto workspaces = state().workspaces();
    // Moves three settings off their defaults so that the reset has something to undo; the font
    // and scrollback chips are looked at again at the end.
    set_font(state(), FontChoice::Custom);
    set_scrollback(state(), 50000);
    set_theme(state(), ThemeMode::Dark);
    render();
    click("reset-settings", "w2");
    // The changes above may have left a save waiting. It is dropped so that saving() below speaks
    // for the confirmed reset.
    state().save_task.cancel();
    click("reset-yes", "w2");
    EXPECT_FALSE(state().confirm_reset);
    EXPECT_EQ(settings(), Settings());
    EXPECT_TRUE(saving());
    EXPECT_EQ(state().workspaces(), workspaces);
    const auto after = shells->running_shell_pids();
    // Sizes first, and as an assert, because the loop uses the same index for both lists. Equal
    // process ids mean that the shells were kept and not started again.
    ASSERT_EQ(after.size(), pids.size());
    for (std::size_t i = 0; i < pids.size(); ++i) EXPECT_EQ(after[i].pid, pids[i].pid);
    // The answer was given in w2, yet main must have its reset button back too, since both windows
    // read the same confirmation flag.
    EXPECT_TRUE(find("reset-settings", "main")->isVisibleTo(page("main")));
    // The page shows the defaults.
    click("settings-nav:1");
    EXPECT_TRUE(find<Chip>("font:0")->is_selected());
    EXPECT_TRUE(find<Chip>("scrollback:2")->is_selected());
}

// ---------------------------------------------------------------- Updates

TEST_F(SettingsPageTest, UpdateStatusTextsAndTheirButtons) {
    // Set before the start, after the fixture has cleared it. Without it the Available row would
    // have neither an AppImage nor a product page, and "Download" would stay hidden.
    qputenv("APPIMAGE", "/opt/korvid.AppImage");
    start_with({"main"}, 4);
    EXPECT_EQ(find<QLabel>("version-text")->text(), "0.2.3");
    struct Row {
        UpdateStatus status;
        const char* text;
        // Whether install-now is expected to show. The button is in the page for every status and
        // is only hidden, which is why the loop can use it without a null check.
        bool download;
    };
    const std::vector<Row> rows = {
        {UpdateStatus::Idle{}, "Not checked yet.", false},
        {UpdateStatus::Checking{}, "Checking…", false},
        {UpdateStatus::UpToDate{}, "You are up to date.", false},
        // In an AppImage "Download" installs (the fixture unsets APPIMAGE; set below).
        {UpdateStatus::Available{"0.3.0", "notes"}, "Version 0.3.0 is available.", true},
        {UpdateStatus::Downloading{42}, "Downloading the update: 42%", false},
        {UpdateStatus::Failed{"could not reach the update server: timed out"},
         "The check did not work: could not reach the update server: timed out", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // The status is put in by hand, so every text can be checked without a check or a download
        // taking place.
        state().update_status = r.status;
        state().notify();
        render();
        EXPECT_EQ(find<QLabel>("update-status")->text(), QString::fromUtf8(r.text));
        EXPECT_EQ(find("install-now")->isVisibleTo(page()), r.download);
        EXPECT_TRUE(find("check-now")->isVisibleTo(page()));
    }
    qunsetenv("APPIMAGE");
}

// "Check now" in a build without an update address (and none in the environment) says so and
// how to give one, instead of failing a request to an address without a host.
TEST_F(SettingsPageTest, CheckNowWithoutAnUpdateAddress) {
    if (!updater::built_in_feed_url().empty()) GTEST_SKIP() << "this build has an update address";
    // Tells an unset variable from one set to an empty text, which the value alone does not make
    // clear. At the end it is put back only if it was set.
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("KORVID_UPDATE_URL") ? std::optional(qgetenv("KORVID_UPDATE_URL")) : std::nullopt;
    qunsetenv("KORVID_UPDATE_URL");
    start_with({"main"}, 4);
    click("check-now");
    // The check finishes later than the click's own render, so wait for its result first and
    // render after that, or the label might still have the older text.
    ASSERT_TRUE(wait_until([&] { return !state().update_status.is<UpdateStatus::Checking>(); }));
    render();
    EXPECT_EQ(find<QLabel>("update-status")->text().toStdString(),
              "The check did not work: this build has no update address: give one with the "
              "KORVID_UPDATE_FEED_URL build setting or the KORVID_UPDATE_URL environment variable (see the "
              "README)");
    if (saved) qputenv("KORVID_UPDATE_URL", *saved);
}

// At the default window size a long status wraps beside the row's description: both are
// shown whole, the status inside the page, the description on at most two lines.
TEST_F(SettingsPageTest, LongUpdateStatusWrapsWithinThePage) {
    start_with({"main"}, 4);
    for (MainWindow* w : app->main_windows()) w->resize(1280, 800);
    state().update_status = UpdateStatus::Failed{
        "could not reach the update server: Bad scheme: \"/latest-linux.json?t=1765990000\": the address has no "
        "host name and no scheme"};
    state().notify();
    render();
    auto* status = find<QLabel>("update-status");
    ASSERT_NE(status, nullptr);
    QString why;
    EXPECT_TRUE(testing::label_shows_whole_text(*status, &why)) << why.toStdString();
    QWidget* content = find("settings-content");
    ASSERT_NE(content, nullptr);
    // "settings-content" is the scroll area itself, so its rectangle is the part of the page a
    // person sees and not the full length of the scrolled column.
    const QRect shown(status->mapTo(content, QPoint(0, 0)), status->size());
    EXPECT_TRUE(content->rect().contains(shown)) << "the status runs out of the page";
    // The description is found by its exact words. If they are changed in the page, the assert
    // below fails until they are changed here as well.
    QLabel* description = nullptr;
    for (QLabel* l : page()->findChildren<QLabel*>())
        if (l->text() == "korvid looks at startup and every few hours.") description = l;
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(testing::label_shows_whole_text(*description, &why)) << why.toStdString();
    // Two lines of text plus 2 px to spare: with a line spacing of 17 px the label may be 36 px
    // high, and a third line would not fit.
    EXPECT_LE(description->height(), 2 * QFontMetrics(description->font()).lineSpacing() + 2);
}

TEST_F(SettingsPageTest, DownloadOutsideAnAppImageOpensThePageAndCheckWhileCheckingWaits) {
    start_with({"main"}, 4);
    std::vector<std::string> pages_opened;
    int checks = 0;
    state().update_hooks.open_page = [&](const std::string& url) { pages_opened.push_back(url); };
    state().update_hooks.product_page = "https://example.org/korvid";
    state().update_hooks.check = [&](const std::atomic<bool>&) {
        ++checks;
        return UpdateCheckResult(std::optional<UpdateInfo>());
    };
    UpdateInfo info;
    info.version = "0.3.0";
    info.notes = "n";
    // Differs from the product page on purpose: the click below must open the page and not this
    // download address.
    info.url = "https://example.invalid/k.AppImage";
    state().pending_update = info;
    state().update_status = UpdateStatus::Available{"0.3.0", "n"};
    state().notify();
    render();
    click("install-now");
    EXPECT_EQ(pages_opened, std::vector<std::string>{"https://example.org/korvid"});
    // Opening a page installs nothing, so the offer stands and its button stays for another try.
    EXPECT_TRUE(state().update_status.is<UpdateStatus::Available>());
    EXPECT_TRUE(find("install-now")->isVisibleTo(page()));

    state().update_status = UpdateStatus::Checking{};
    state().notify();
    render();
    click("check-now");
    // A check would run a little after the click, so a count read straight away could be zero by
    // luck. The 50 ms give a wrongly started one time to be counted.
    QTest::qWait(50);
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(state().update_status.is<UpdateStatus::Checking>());
    EXPECT_EQ(find<QLabel>("update-status")->text(), QString::fromUtf8("Checking…"));
}

// ---------------------------------------------------------------- Appearance on terminals

TEST_F(SettingsPageTest, DarkRecoloursRunningTerminalsAtOnce) {
    start_with({"main", "w2"}, 0);
    // w2 shows its terminal; main shows the page.
    click("settings-back", "w2");
    click("theme:1");
    LiveTerminals* shells = live_terminals_of(state());
    ASSERT_NE(shells, nullptr);
    // The fixture numbers panes in the order of the windows, so w2 has "p2". Its view may be null
    // until the terminal is on show, hence the test of both before it is used.
    ASSERT_TRUE(
        wait_until([&] { return shells->terminals().count("p2") && shells->terminals().at("p2").view(); }));
    TerminalView* view = shells->terminals().at("p2").view();
    // grab() paints the view there and then, so no repaint has to be awaited. The pixel is 2 px
    // from the left edge and close to the bottom, away from the first lines a new shell writes at
    // the top.
    auto background = [&] {
        QImage img = view->grab().toImage();
        return img.pixelColor(2, img.height() - 2);
    };
    const QColor light = background();
    EXPECT_EQ(light, to_qcolor(current_theme().background));
    click("theme:2");
    // Read right after the click's render, with no further waiting: the new colour has to be there
    // at once. The click was made in main while the terminal is in w2.
    const QColor dark = background();
    EXPECT_NE(dark, light);
    EXPECT_EQ(dark, to_qcolor(current_theme().background));
    EXPECT_LT(dark.lightness(), light.lightness());
}

// ---------------------------------------------------------------- About

TEST_F(SettingsPageTest, ShowInFolderRevealsTheFileOrItsFolder) {
    start_with({"main"}, 6);
    // The running program may have written its store already. Removing it sets up the first case,
    // and a file that is not there is no error for this call.
    std::filesystem::remove(state_dir / "korvid-native.json");
    click("show-store");
    ASSERT_EQ(rec->revealed.size(), 1);
    EXPECT_EQ(rec->revealed[0].toStdString(), state_dir.string());
    // Puts the file back for the second case. The recorded list keeps growing, so the new entry is
    // at index 1.
    ASSERT_TRUE(write_store(state_dir, state().store).ok());
    click("show-store");
    ASSERT_EQ(rec->revealed.size(), 2);
    EXPECT_EQ(rec->revealed[1].toStdString(), (state_dir / "korvid-native.json").string());
}

TEST_F(SettingsPageTest, EmptyLinkAddressesHideTheirButtons) {
    start_with({"main"}, 6);
    auto heading_shown = [&](const QString& text) {
        for (QLabel* l : page()->findChildren<QLabel*>())
            if (l->text() == text && l->isVisibleTo(page())) return true;
        return false;
    };
    // In the same order as the addresses passed below, so the first and the fifth address belong
    // to l-web and l-git.
    const char* ids[] = {"l-web", "l-mail", "l-linkedin", "l-instagram", "l-git", "l-rate"};
    for (const char* id : ids) EXPECT_EQ(find(id), nullptr) << id;
    // No links: no "References" heading over nothing; the other groups stay.
    EXPECT_FALSE(heading_shown("References"));
    EXPECT_TRUE(heading_shown("About"));
    EXPECT_TRUE(heading_shown("Your data"));
    set_about_link_addresses_for_test({"https://example.org/", "", "", "", "https://example.org/git", ""});
    // A section is built when it is chosen, so leaving About and coming back builds its buttons
    // from the new addresses.
    click("settings-nav:0");
    click("settings-nav:6");
    EXPECT_TRUE(heading_shown("References"));
    for (const char* id : ids) {
        const bool set = std::string(id) == "l-web" || std::string(id) == "l-git";
        EXPECT_EQ(find(id) != nullptr, set) << id;
    }
    // The recording platform service notes the address in place of opening it, so no browser is
    // started and the exact address can be compared.
    click("l-git");
    ASSERT_EQ(rec->opened.size(), 1u);
    EXPECT_EQ(rec->opened[0], QUrl("https://example.org/git"));
}

}  // namespace
}  // namespace korvid
