// Settings changes reaching terminal views that run real shells.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "state/app_state.h"
#include "state/settings_changes.h"
#include "state/terminal_settings.h"
#include "terminal_fixture.h"
#include "theme/appearance.h"

using namespace korvid;
using namespace korvid::testing;

// Three views over real shells are listed with the host, so a settings change has to find them
// through `live_terminal_views()`. The first loop of checks covers the setters, the second covers
// the reset.
TEST(SettingsTerminals, EveryRunningTerminalIsReconfigured) {
    QTemporaryDir dir;
    // The source is shared by the whole process. Fixing it to dark makes System resolve to the
    // dark palette after the reset, whatever desktop the test runs on, and the last line clears it
    // again.
    set_appearance_source(std::make_shared<FixedAppearance>(Appearance::Dark));
    AppState state(LoadedStore{}, dir.path().toStdString());
    TestShellHost host;
    state.set_shell_host(&host);
    std::vector<std::unique_ptr<RunningTerminal>> terminals;
    for (int i = 0; i < 3; ++i) {
        terminals.push_back(
            start_terminal(terminal_config_from_settings(state.store.settings.terminal, Theme::make_dark())));
        ASSERT_TRUE(terminals.back());
        // The host only borrows this pointer. `terminals` owns the view and must keep it while
        // settings change.
        host.views.push_back(terminals.back()->view.get());
    }

    set_cursor_style(state, CursorStyle::Bar);
    set_copy_on_select(state, true);
    // Writing the field notifies nobody, so the write has to come before the setters below, which
    // carry it to the views.
    state.store.settings.terminal.option_as_meta = true;  // no setter: only the reset or the file set it
    set_theme(state, ThemeMode::Light);
    increase_font_size(state);

    for (auto& t : terminals) {
        const TerminalConfig& c = t->view->config();
        EXPECT_EQ(c.cursor_shape, 2);
        EXPECT_EQ(c.palette, Theme::make_light().terminal_palette());
        EXPECT_FLOAT_EQ(c.font_size, 14.0f);
        // The measured size is checked beside the configured one: a view that only stored the new
        // configuration would fail here.
        EXPECT_FLOAT_EQ(t->view->metrics()[0], 14.0f);
        EXPECT_TRUE(t->view->copy_on_select);
        EXPECT_TRUE(t->view->option_as_meta);
    }
    // Each terminal holds a configuration of its own.
    EXPECT_NE(&terminals[0]->view->config(), &terminals[1]->view->config());

    reset_settings(state);
    for (auto& t : terminals) {
        EXPECT_EQ(t->view->config().cursor_shape, 0);
        EXPECT_EQ(t->view->config().palette,
                  Theme::make_dark().terminal_palette());  // System on a dark desktop
        EXPECT_FALSE(t->view->copy_on_select);
        EXPECT_FALSE(t->view->option_as_meta);
    }
    set_appearance_source(nullptr);
}

// With an empty list, and then with a null host, a setter must still store the new value.
TEST(SettingsTerminals, WithoutRunningTerminalsOnlyThemeAndFeedChange) {
    QTemporaryDir dir;
    AppState state(LoadedStore{}, dir.path().toStdString());
    TestShellHost host;  // no terminals
    state.set_shell_host(&host);
    set_cursor_style(state, CursorStyle::Underline);
    EXPECT_EQ(state.store.settings.terminal.cursor_style, CursorStyle::Underline);
    state.set_shell_host(nullptr);  // a state without a host at all
    set_cursor_style(state, CursorStyle::Block);
    EXPECT_EQ(state.store.settings.terminal.cursor_style, CursorStyle::Block);
}
