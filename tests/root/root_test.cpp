// The root view of a main window: title, focus, the current window, the
// inline editors' fields and the backdrop, with real shells.
#include <gmock/gmock.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>

#include <QVBoxLayout>
#include "resources/resource_feed.h"
#include "state/live_terminals.h"
#include "terminal-view/widgets/view.h"
#include "ui/panes/panes_view.h"
#include "ui/text_input/text_input.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

// Runs korvid windows over shells that only set a title and sleep, changes the shared state or
// sends keys and actions, and reads back what the windows' root views made of it. A typical test
// writes the workspaces, starts the app, changes the state, calls notify() and settles, because
// snapshots, fields and backdrops follow the state only once a render has run. The windows share
// one state, so current_window has to be set before an edit or the settings are opened: it decides
// which window gets them. Two table tests call the title and focus rules directly and need no
// running app.
class RootView : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A "shell" that sets the terminal title from the environment and waits.
        use_shell_script("title-shell.sh",
                         "#!/bin/sh\nprintf '\\033]0;%s\\007' \"$KORVID_TEST_TITLE\"\nexec sleep 60\n");
        // The environment belongs to the whole process, so this clears a title that an earlier
        // test left. The shells inherit it when they are launched: a test that wants its own title
        // sets it before start().
        qputenv("KORVID_TEST_TITLE", "");
    }

    // One workspace with one pane in each window: wa with pa in "main", wb with pb in "w2". The
    // tests rely on these ids to tell which window a change landed in. The settle at the end gives
    // both roots a first render, so their snapshots can be read at once.
    void two_windows() {
        write_workspaces(
            {workspace("wa", "Work", "main", {pane("pa")}), workspace("wb", "Other", "w2", {pane("pb")})});
        start();
        settle();
    }
    // Lets every pending render run.
    Root* root(const std::string& id) { return app->main_window(id)->root(); }
    // activateWindow() only asks the window system, which may answer later or not at all, so Qt is
    // told directly too and the helper waits for the result. Tests that check hasFocus() need
    // this, since a widget has the keys only while its window is active.
    void activate(const std::string& id) {
        MainWindow* w = app->main_window(id);
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(wait_until([&] { return w->isActiveWindow(); }));
    }
    // Two windows, with "main" active and the pane editor open there on pane pa.
    void open_pane_editor() {
        two_windows();
        activate("main");
        // begin_edit takes the pane but no window, so the current window has to be chosen first.
        // The settle then lets the render create the fields that the tests fetch.
        state().current_window = "main";
        state().begin_edit(EditTarget::EditPane("pa"));
        settle();
    }
};

// The terminal's title is trimmed at both ends and joined to the workspace name with a middle dot;
// blanks inside it stay, so " a  b " gives "Work · a  b". A title with nothing left after trimming
// adds no dot, just the workspace name.
TEST(WindowTitle, Rule) {
    struct Case {
        const char* name;
        QString terminal, want;
    };
    for (const Case& c : std::vector<Case>{{"title", "vim", "Work \u00b7 vim"},
                                           {"trimmed", "  vim  ", "Work \u00b7 vim"},
                                           {"blank", "   ", "Work"},
                                           {"empty", "", "Work"},
                                           {"inner blanks kept", " a  b ", "Work \u00b7 a  b"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(window_title_for("Work", c.terminal), c.want);
    }
}

TEST_F(RootView, TitleFollowsTheActiveTerminalAndIsSetOnlyWhenItChanges) {
    qputenv("KORVID_TEST_TITLE", "  vim  ");
    write_workspaces({workspace("wa", "Work", "main", {pane("pa")})});
    start();
    MainWindow* w = app->main_window("main");
    ASSERT_TRUE(wait_until([&] { return w->windowTitle() == QString("Work \u00b7 vim"); }))
        << w->windowTitle().toStdString();
    // Counted only once the title has arrived, or its late arrival would add a set. After that a
    // direct update and a full render both work out the same title, and neither may set it on the
    // window again.
    const int sets = root("main")->title_sets();
    root("main")->update_title();
    state().notify();
    settle();
    EXPECT_EQ(root("main")->title_sets(), sets);
}

TEST_F(RootView, TitleFollowsALaterChangeOfTheShellsTitle) {
    // The three seconds between the titles leave time to see "one" before "two" replaces it; the
    // second wait below allows ten seconds to cover that sleep.
    use_shell_script(
        "retitle-shell.sh",
        "#!/bin/sh\nprintf '\\033]0;one\\007'\nsleep 3\nprintf '\\033]0;two\\007'\nexec sleep 60\n");
    write_workspaces({workspace("wa", "Work", "main", {pane("pa")})});
    make_app();
    // No resource samples after the first wait, so they bring no render either.
    if (state().resources) state().resources->set_feed_interval(3'600'000);
    // The app is made and its windows are opened in two steps, unlike start(), so that the
    // hour-long feed interval is in place before any window renders. A render brought by a sample
    // could otherwise pick up the new title and hide a missing reaction to the terminal.
    app->open_windows();
    MainWindow* w = app->main_window("main");
    ASSERT_TRUE(wait_until([&] { return w->windowTitle() == QString("Work \u00b7 one"); }))
        << w->windowTitle().toStdString();
    // Nothing in the state changes meanwhile: the terminal's own output brings the title.
    EXPECT_TRUE(wait_until([&] { return w->windowTitle() == QString("Work \u00b7 two"); }, 10'000))
        << w->windowTitle().toStdString();
}

TEST_F(RootView, TitleWithoutWorkspaceOrTerminal) {
    // The callback edits the store data before it is written, so the workspace at index 1, wp, is
    // already parked when korvid loads it.
    write_workspaces(
        {workspace("wa", "Work", "main", {pane("pa")}), workspace("wp", "Parked", "w2", {pane("pp")})},
        [](StoreData& d) { d.workspaces->workspaces[1].parked = true; });
    start();
    app->open_main_window("w5");  // no workspace at all
    settle();
    EXPECT_EQ(app->main_window("w5")->windowTitle(), "korvid");
    // A parked workspace has no running terminal: the name alone.
    EXPECT_EQ(app->main_window("w2")->windowTitle(), "Parked");
    // A blank terminal title: the name alone.
    EXPECT_EQ(app->main_window("main")->windowTitle(), "Work");
}

// A request is handed over and cleared only when the asking window holds the pane. Asked by
// "main", a request for pa is returned and nothing is left, while one for pb returns nothing and
// stays, so that w2 can still take it. A pane in no workspace, px, leaves the request as it was.
TEST(FocusRequest, TakenOnlyByTheWindowOfThePane) {
    struct Case {
        const char* name;
        std::optional<std::string> request;
        std::string window;
        std::optional<std::string> taken, left;
    };
    const std::vector<Case> cases = {
        {"none", std::nullopt, "main", std::nullopt, std::nullopt},
        {"this window", "pa", "main", "pa", std::nullopt},
        {"another window", "pb", "main", std::nullopt, "pb"},
        {"no workspace holds it", "px", "main", std::nullopt, "px"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreData data;
        data.workspaces = PersistedWorkspaces{
            {workspace("wa", "A", "main", {pane("pa")}), workspace("wb", "B", "w2", {pane("pb")})}, {}};
        AppState state(LoadedStore{data, std::nullopt},
                       std::filesystem::temp_directory_path() / "korvid-no-save");
        // Each row gets a state of its own because taking a request alters it. Both the result and
        // what remains are checked: a request returned but not cleared would move the keys again
        // later.
        state.focus_request = c.request;
        EXPECT_EQ(take_focus_request(state, c.window), c.taken);
        EXPECT_EQ(state.focus_request, c.left);
    }
}

TEST_F(RootView, FocusRequestMovesTheKeysInTheWindowThatShowsThePane) {
    two_windows();
    activate("w2");
    TerminalView* pb = live_terminals_of(state())->view("pb");
    ASSERT_NE(pb, nullptr);
    // The terminal may already have the keys from the window's opening. Dropping them first means
    // that the focus seen below came from the request.
    pb->clearFocus();
    state().focus_request = "pb";
    // Writing the field alone tells nobody; notify() brings the render in which the window takes
    // the request. The wait needs both signs, the focus moved and the request gone.
    state().notify();
    ASSERT_TRUE(wait_until([&] { return pb->hasFocus() && !state().focus_request; }));
    EXPECT_FALSE(state().focus_request.has_value());
    // Focus entering a terminal makes its pane the active one.
    EXPECT_EQ(state().find_workspace("wb")->active_pane_id, "pb");
}

TEST_F(RootView, PressAndActionsMakeTheWindowCurrent) {
    two_windows();
    state().current_window = "main";
    // The press goes straight to w2's root while "main" is current. There is no settle before the
    // check: the press itself must switch the current window, not a later render.
    QTest::mousePress(root("w2"), Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseRelease(root("w2"), Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(state().current_window, "w2");
    state().current_window = "main";
    // New Terminal given in w2 lands in w2's workspace.
    app->main_window("w2")->actions()->action(ActionId::NewTerminal)->trigger();
    // The current window was put back to "main" before the trigger, so this cannot pass on what
    // the press left behind. The new pane in wb, with wa unchanged, shows that the action used its
    // own window and not the one that was current.
    EXPECT_EQ(state().current_window, "w2");
    EXPECT_EQ(state().find_workspace("wb")->panes.size(), 2u);
    EXPECT_EQ(state().find_workspace("wa")->panes.size(), 1u);
}

TEST_F(RootView, WindowActions) {
    two_windows();
    QAction* settings = app->main_window("w2")->actions()->action(ActionId::OpenSettings);
    settings->trigger();
    settle();
    // The flag is kept per window id, and each snapshot picks out its own: w2 shows the settings
    // while "main" does not. The second trigger below closes them again, and the state holds that
    // at once, without a render.
    EXPECT_TRUE(state().settings_open["w2"]);
    EXPECT_TRUE(root("w2")->snapshot().settings_open);
    EXPECT_FALSE(root("main")->snapshot().settings_open);
    settings->trigger();
    EXPECT_FALSE(state().settings_open["w2"]);

    app->main_window("main")->actions()->action(ActionId::ToggleSidebar)->trigger();
    settle();
    EXPECT_TRUE(root("main")->snapshot().sidebar_hidden);
    // A hidden sidebar stays in the widget tree and is only made invisible. The lookup by object
    // name relies on that, since its result is used without a null check.
    EXPECT_FALSE(root("main")->findChild<QWidget*>("sidebar")->isVisible());

    // Close Terminal closes the active pane; with none left it does nothing.
    QAction* close = app->main_window("main")->actions()->action(ActionId::CloseTerminal);
    close->trigger();
    EXPECT_TRUE(state().find_workspace("wa")->panes.empty());
    close->trigger();
    EXPECT_TRUE(state().find_workspace("wa")->panes.empty());
    EXPECT_EQ(state().find_workspace("wb")->panes.size(), 1u);

    app->main_window("w2")->actions()->action(ActionId::NewWorkspace)->trigger();
    int in_w2 = 0;
    // Each match adds 1, so the count does not depend on where the new workspace is placed in the
    // list: wb and the new one make 2.
    for (const Workspace& w : state().workspaces()) in_w2 += w.window_id == "w2";
    EXPECT_EQ(in_w2, 2);
}

TEST_F(RootView, RenameFieldRules) {
    two_windows();
    activate("main");
    struct Case {
        const char* name;
        std::function<void(TextInput*)> finish;
        std::string want_name;
        bool refocus;
    };
    // The three ways to leave the field differ in two results: whether the name is stored and
    // whether the terminal gets the keys back. Leaving by focus stores the name like Enter, but
    // gives nothing back, since the user has already put the keys elsewhere.
    const std::vector<Case> cases = {
        {"Enter renames and refocuses", [](TextInput* in) { QTest::keyClick(in, Qt::Key_Return); }, "Renamed",
         true},
        {"Escape keeps the name and refocuses", [](TextInput* in) { QTest::keyClick(in, Qt::Key_Escape); },
         "Work", true},
        {"leaving the field renames without refocus",
         [this](TextInput*) { root("main")->findChild<QWidget*>("new-workspace")->setFocus(); }, "Renamed",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous row. The name returns to "Work", and a focus request still waiting
        // is dropped, as it would count as a refocus in the check at the end.
        state().rename_workspace("wa", "Work");
        state().focus_request.reset();
        state().current_window = "main";
        state().begin_edit(EditTarget::RenameWorkspace("wa"));
        settle();
        TextInput* in = root("main")->rename_input();
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->content(), "Work");
        // Both windows render from the same editing state, but only the one in which the rename
        // began may have a field for it.
        EXPECT_EQ(root("w2")->rename_input(), nullptr);
        ASSERT_TRUE(wait_until([&] { return in->hasFocus(); }));
        QTest::keyClicks(in, "Renamed");  // the whole name was selected
        // new-workspace takes no focus by click; give it one for the blur case
        root("main")->findChild<QWidget*>("new-workspace")->setFocusPolicy(Qt::StrongFocus);
        c.finish(in);
        settle();
        EXPECT_EQ(state().find_workspace("wa")->name, c.want_name);
        EXPECT_FALSE(state().editing.has_value());
        EXPECT_EQ(root("main")->rename_input(), nullptr);
        // The refocus may still be waiting as a request or may already have become real focus,
        // depending on how far the window has got, so either counts. In the row that leaves the
        // field, neither may hold.
        EXPECT_EQ(state().focus_request.has_value() || live_terminals_of(state())->view("pa")->hasFocus(),
                  c.refocus);
        EXPECT_FALSE(root("main")->has_backdrop()) << "a rename brings no backdrop";
    }
}

TEST_F(RootView, PaneEditorFields) {
    open_pane_editor();
    TextInput* name = root("main")->pane_name_input();
    TextInput* note = root("main")->pane_note_input();
    ASSERT_NE(name, nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(root("main")->has_backdrop());
    EXPECT_FALSE(root("w2")->has_backdrop());
    ASSERT_TRUE(wait_until([&] { return name->hasFocus(); }));

    // Typing renames as it goes; the field, like the store, takes 60 characters.
    const std::string typed(61, 'x');
    QTest::keyClicks(name, QString::fromStdString(typed));
    // Of the 61 characters typed, the last is refused, so field and state both hold 60. The state
    // is read without a settle because each key writes to it directly.
    EXPECT_EQ(state().pane_mut("pa")->name, std::string(60, 'x'));
    EXPECT_EQ(name->content(), std::string(60, 'x'));
    settle();
    // The same object is expected, not just an equal one: a field rebuilt by the render that each
    // typed key causes would lose its cursor and the keys.
    EXPECT_EQ(root("main")->pane_name_input(), name) << "the field stays while the edit lasts";

    // Tab goes round the two fields, name to note and back to name, and so is never text in the
    // note.
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_TRUE(note->hasFocus());
    QTest::keyClicks(note, "where I was");
    EXPECT_EQ(state().pane_mut("pa")->note, "where I was");
    QTest::keyClick(note, Qt::Key_Tab);
    EXPECT_TRUE(name->hasFocus());

    struct Close {
        const char* name;
        bool in_note;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    for (const Close& c :
         std::vector<Close>{{"Enter in the name", false, Qt::Key_Return, {}},
                            {"Ctrl+Enter in the note", true, Qt::Key_Return, Qt::ControlModifier},
                            {"Escape in the note", true, Qt::Key_Escape, {}}}) {
        SCOPED_TRACE(c.name);
        state().current_window = "main";
        // A request left from the row before could give the terminal the keys by itself; without
        // it, the focus checked at the end comes from this row's key. The first row begins with
        // the editor still open from the typing above.
        state().focus_request.reset();
        state().begin_edit(EditTarget::EditPane("pa"));
        settle();
        TextInput* field = c.in_note ? root("main")->pane_note_input() : root("main")->pane_name_input();
        ASSERT_NE(field, nullptr);
        QTest::keyClick(field, c.key, c.mods);
        EXPECT_FALSE(state().editing.has_value());
        settle();
        EXPECT_EQ(root("main")->pane_name_input(), nullptr);
        EXPECT_FALSE(root("main")->has_backdrop());
        EXPECT_TRUE(live_terminals_of(state())->view("pa")->hasFocus()) << "the terminal has the keys again";
    }
}

// What the pane editor's fields show is what is saved: a pasted note of 40 lines is cut
// where the store cuts it, in the field too, and the field shows where its cursor is.
TEST_F(RootView, PaneEditorFieldsShowWhatIsSaved) {
    open_pane_editor();
    TextInput* name = root("main")->pane_name_input();
    TextInput* note = root("main")->pane_note_input();
    ASSERT_NE(name, nullptr);
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(wait_until([&] { return name->hasFocus(); }));

    // A name typed past the limit stops there; the cut's trailing blank is trimmed.
    QTest::keyClicks(name, QString(" ") + QString(58, 'n') + " and more");
    // The limit counts blanks: one blank, 58 letters and one more blank make 60, and "and more" no
    // longer fits. The state holds the trimmed 58 letters while the field keeps both blanks, so a
    // blank typed between two words is not taken away under the cursor.
    EXPECT_EQ(name->content(), " " + std::string(58, 'n') + " ");
    EXPECT_EQ(state().pane_mut("pa")->name, std::string(58, 'n'));
    EXPECT_TRUE(name->rect().contains(name->ime_cursor_rect())) << "the cursor of a long name is in view";

    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_TRUE(note->hasFocus());
    QString pasted;
    for (int i = 1; i <= 40; ++i)
        pasted +=
            QString("%1. a line of notes about what was done here, what is next and who to ask about it\n")
                .arg(i, 2);
    // Guards the test itself: a paste within the limit would not be cut and would prove nothing.
    // The number is padded to two places, so each line has 83 characters and the 40 lines have
    // 3320. The first 2000 are 24 whole lines and 8 characters of the 25th.
    ASSERT_GT(pasted.size(), 2500);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(note, Qt::Key_V, Qt::ControlModifier);
    settle();
    EXPECT_EQ(note->content(), pasted.left(2000).toStdString());
    EXPECT_EQ(state().pane_mut("pa")->note, note->content());
    EXPECT_TRUE(note->rect().contains(note->ime_cursor_rect())) << "the cursor's line is in view";

    // The delayed save is dropped and the store written right away, so that the file read next
    // holds this state and no timer has to be waited for.
    state().save_task.cancel();
    state().save();
    const nlohmann::json store = read_store();
    const auto& pane = store["workspaces"]["workspaces"][0]["panes"][0];
    EXPECT_EQ(pane["note"], note->content());
    EXPECT_EQ(pane["name"], std::string(58, 'n'));
}

TEST_F(RootView, SettingsFieldKeepsTypedTextAcrossRenders) {
    // A bare settings page that shows the root's fields, as the real page does.
    set_settings_page_hook(
        SettingsPageHook{[](QWidget* parent) {
                             // The page belongs to its parent and the layout to the page, so
                             // neither needs deleting here. The second function depends on this
                             // layout being there, as it adds the fields to it at each update.
                             auto* page = new QWidget(parent);
                             new QVBoxLayout(page);
                             return page;
                         },
                         [](QWidget* page, const WindowSnapshot& snapshot, const Theme&, AppState&) {
                             for (const auto& [id, input] : snapshot.settings_inputs) {
                                 if (!input) continue;
                                 // A field moves into the page the first time it is shown there.
                                 // Changing a widget's parent hides it, hence the show() below.
                                 // Adding it to the layout again at a later update moves it within
                                 // the layout and makes no second entry.
                                 if (input->parentWidget() != page) input->setParent(page);
                                 page->layout()->addWidget(input);
                                 input->show();
                             }
                         }});
    two_windows();
    activate("main");
    state().current_window = "main";
    // The section is chosen before the settings open, so that the first render already has the
    // fields checked below. toggle_settings() names no window either and goes by the current one.
    state().settings_section = 1;
    state().toggle_settings();
    settle();
    TextInput* shell = root("main")->settings_input("shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(root("main")->settings_input("start_directory"), nullptr);
    EXPECT_NE(root("main")->settings_input("custom_font"), nullptr);
    EXPECT_EQ(root("w2")->settings_input("shell"), nullptr);
    shell->focus();
    ASSERT_TRUE(wait_until([&] { return shell->hasFocus(); }));
    QTest::keyClicks(shell, "zsh");
    // A render while text is typed but not stored: the same field must survive with "zsh" in it,
    // although the state still has the old value, and must not be refilled from the state.
    state().notify();
    settle();
    EXPECT_EQ(root("main")->settings_input("shell"), shell);
    EXPECT_EQ(shell->content(), "zsh");
    EXPECT_EQ(state().store.settings.terminal.shell, "");
    QTest::keyClick(shell, Qt::Key_Escape);
    EXPECT_EQ(state().store.settings.terminal.shell, "") << "Escape stores nothing";
    // Escape left the typed text in the field, so Enter can still store it. Only Enter writes the
    // setting.
    QTest::keyClick(shell, Qt::Key_Return);
    EXPECT_EQ(state().store.settings.terminal.shell, "zsh");

    // A value changed elsewhere shows in a field that is not being edited.
    state().store.settings.terminal.start_directory = "/srv";
    state().notify();
    settle();
    // Fetched again after the render and checked before use. Nobody is typing in this field, so
    // the render may fill it from the state, unlike the shell field above.
    ASSERT_NE(root("main")->settings_input("start_directory"), nullptr);
    EXPECT_EQ(root("main")->settings_input("start_directory")->content(), "/srv");

    // Another section: the fields go.
    state().settings_section = 0;
    state().notify();
    settle();
    EXPECT_EQ(root("main")->settings_input("shell"), nullptr);
}

TEST_F(RootView, BackdropOnlyWithThisWindowsPopoverOrPaneEditor) {
    two_windows();
    struct Case {
        const char* name;
        std::function<void()> set;
        bool main_has, w2_has;
    };
    const std::vector<Case> cases = {
        {"nothing open", [] {}, false, false},
        {"popover of main",
         [this] {
             state().popover = Popover::LayoutPicker();
             state().popover_window = "main";
         },
         true, false},
        {"popover of w2",
         [this] {
             state().popover = Popover::WorkspaceMenu("wb");
             state().popover_window = "w2";
         },
         false, true},
        {"pane editor of w2",
         [this] {
             // The state is written directly instead of through begin_edit, so a row can name the
             // window of the edit without making that window current.
             state().editing = EditTarget::EditPane("pb");
             state().editing_window = "w2";
         },
         false, true},
        {"rename in main",
         [this] {
             state().editing = EditTarget::RenameWorkspace("wa");
             state().editing_window = "main";
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with nothing open. The names of the windows are not reset; a leftover
        // name must bring no backdrop by itself.
        state().popover.reset();
        state().editing.reset();
        c.set();
        state().notify();
        settle();
        EXPECT_EQ(root("main")->has_backdrop(), c.main_has);
        EXPECT_EQ(root("w2")->has_backdrop(), c.w2_has)
            << "editor " << root("w2")->snapshot().pane_editor.has_value() << " popover "
            << root("w2")->snapshot().popover.has_value() << " editing " << state().editing.has_value()
            << " in " << state().editing_window << " renders " << root("w2")->render_count();
        // The window name alone is not enough, as it outlives the popover it was set for: the
        // snapshot has a popover only when one is open and belongs to this window.
        EXPECT_EQ(root("main")->snapshot().popover.has_value(),
                  state().popover.has_value() && state().popover_window == "main");
    }
}

TEST_F(RootView, SnapshotOfAWindow) {
    two_windows();
    const WindowSnapshot& main = root("main")->snapshot();
    const WindowSnapshot& w2 = root("w2")->snapshot();
    EXPECT_EQ(main.window_id, "main");
    ASSERT_TRUE(main.active_workspace.has_value());
    EXPECT_EQ(main.active_workspace->id, "wa");
    ASSERT_EQ(main.window_workspaces.size(), 1u);
    // One window at a time shows the banner. "main" has it while both are open, and once "main" is
    // closed and w2 has rendered again, w2 takes it over, as the end of the test checks.
    EXPECT_TRUE(main.show_update_banner);
    EXPECT_FALSE(w2.show_update_banner);
    // The terminals of the panes the window shows, not those another window shows.
    EXPECT_TRUE(main.terminal_views.contains("pa"));
    EXPECT_FALSE(main.terminal_views.contains("pb"));
    EXPECT_TRUE(w2.terminal_views.contains("pb"));
    EXPECT_TRUE(main.pane_folders.empty());
    app->main_window("main")->close();
    settle();
    EXPECT_TRUE(root("w2")->snapshot().show_update_banner) << "the next window gets the banner";
}

}  // namespace
}  // namespace korvid::testing
