// Start-up, opening and closing main windows, and quitting, with real shells.
#include <gmock/gmock.h>

#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <sstream>

#include "common/window_pointer.h"
#include "ui/glue/glue.h"
#include "ui/monitors/pop_out.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

using ::testing::ElementsAre;

// These tests run a whole korvid application on a store of the test's own: a test usually writes
// workspaces and window rectangles, starts the application, then closes windows or triggers
// actions. The results are read in three places: the widgets shown, state() in memory, and the
// store read back after quitting. Where korvid must end, the closing steps go through
// run_until_quit(), which gives the exit code; elsewhere the test lets events run for a moment and
// checks that nothing quit. The tests at the end need no application and check the action table
// and the keystroke parser alone.
class Windows : public AppFixture {};

// Gives one window id per workspace, in the order of the store, with repeats kept: two workspaces
// in one window give "main", "main". The JSON is const, so [] cannot add a missing key; both
// "workspaces" levels and "windowId" must be there.
std::vector<std::string> workspace_windows(const nlohmann::json& store) {
    std::vector<std::string> out;
    for (const auto& w : store["workspaces"]["workspaces"]) out.push_back(w["windowId"].get<std::string>());
    return out;
}

// No store is written before start(), so the workspace, its name and its window id all come from
// korvid's own defaults.
TEST_F(Windows, FirstStartOpensMainWithWorkspaceOne) {
    start();
    EXPECT_THAT(window_ids_shown(), ElementsAre("main"));
    EXPECT_THAT(state().open_windows, ElementsAre("main"));
    ASSERT_EQ(state().workspaces().size(), 1u);
    EXPECT_EQ(state().workspaces()[0].name, "Workspace 1");
    EXPECT_EQ(state().workspaces()[0].window_id, "main");
    MainWindow* w = app->main_window("main");
    EXPECT_TRUE(w->isVisible());
    // The shell of the first pane runs and shows in the window.
    const std::string pane = state().workspaces()[0].panes[0].id;
    // Waits because the shell starts on its own time; its view may not be in the first snapshot
    // taken after start().
    EXPECT_TRUE(wait_until([&] { return w->root()->snapshot().terminal_views.contains(pane); }));
}

TEST_F(Windows, StoredWindowIdsOpenMainFirstThenInByteOrder) {
    // The store's order is w3, main, w2, so the expected main, w2, w3 cannot come from opening
    // windows in the order the workspaces are listed.
    write_workspaces({workspace("wa", "A", "w3", {pane("pa")}), workspace("wb", "B", "main", {pane("pb")}),
                      workspace("wc", "C", "w2", {pane("pc")})});
    start();
    EXPECT_THAT(window_ids_shown(), ElementsAre("main", "w2", "w3"));
    EXPECT_THAT(state().open_windows, ElementsAre("main", "w2", "w3"));
}

TEST_F(Windows, ClosingOneOfTwoMovesItsWorkspacesAndKeepsRunning) {
    write_workspaces({workspace("wa", "A", "main", {pane("pa")}), workspace("wb", "B", "w2", {pane("pb")})});
    start();
    // No event loop of its own here: a quit would show as state().quitting.
    app->main_window("w2")->close();
    // Lets events run before the checks, so that a quit or a move of workspaces that is only
    // queued by close() would have happened by now.
    spin(200);
    EXPECT_FALSE(state().quitting) << "korvid quit with a main window still open";
    EXPECT_THAT(state().open_windows, ElementsAre("main"));
    EXPECT_EQ(state().find_workspace("wb")->window_id, "main");
    EXPECT_EQ(app->shutdown_count(), 0);
    // Its terminal survived the window.
    EXPECT_NE(live_terminals_of(state())->view("pb"), nullptr);
}

TEST_F(Windows, ClosingTheLastMainWindowQuitsEvenWithAnotherWindowOpen) {
    write_workspaces({workspace("wa", "A", "main", {pane("pa")}), workspace("wb", "B", "w2", {pane("pb")})});
    start();
    // While this window is visible, Qt's own rule of quitting when the last window closes does not
    // apply. The quit below must therefore come from korvid's own view of its main windows.
    QWidget other;  // a pop-out, say: it does not keep korvid running
    other.setWindowTitle("other");
    other.show();
    // The two closes are 50 ms apart, so w2 is gone and its workspace has moved to main before
    // main itself closes. The store then names "main" twice. Closing main first would leave w2 as
    // the last window and change that result.
    const int rc = run_until_quit([&] {
        app->main_window("w2")->close();
        QTimer::singleShot(50, qApp, [&] { app->main_window("main")->close(); });
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(app->shutdown_count(), 1);
    EXPECT_TRUE(state().quitting);
    // The shells are stopped and the store holds both workspaces in "main".
    EXPECT_TRUE(live_terminals_of(state())->terminals().empty());
    EXPECT_THAT(workspace_windows(read_store()), ElementsAre("main", "main"));
}

TEST_F(Windows, WorkspacesOnlyInW2OpenW2AloneAndClosingItQuits) {
    write_workspaces({workspace("wa", "A", "w2", {pane("pa")})});
    start();
    EXPECT_THAT(window_ids_shown(), ElementsAre("w2"));
    // With no other main window open there is nowhere to move the workspace, so it keeps "w2" in
    // the store; the next start can then open w2 again.
    const int rc = run_until_quit([&] { app->main_window("w2")->close(); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(app->shutdown_count(), 1);
    EXPECT_THAT(workspace_windows(read_store()), ElementsAre("w2"));
}

TEST_F(Windows, QuitKeepsEveryWindowsWorkspacesAndShutsDownOnce) {
    write_workspaces({workspace("wa", "A", "main", {pane("pa")}), workspace("wb", "B", "w2", {pane("pb")})});
    start();
    const int rc = run_until_quit([&] {
        // Quit is triggered before the windows close, and that order is the point. The same closes
        // without it would move wb into main, and the store would end with "main", "main" instead
        // of "main", "w2".
        app->actions().action(ActionId::Quit)->trigger();
        // Windows closed while quitting move nothing.
        for (MainWindow* w : app->main_windows()) w->close();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(app->shutdown_count(), 1);
    // A further call after the quit must change nothing: the count stays 1.
    app->shutdown();
    EXPECT_EQ(app->shutdown_count(), 1);
    EXPECT_THAT(workspace_windows(read_store()), ElementsAre("main", "w2"));
}

TEST_F(Windows, AWindowThatFailsToOpenLeavesNoId) {
    write_workspaces({workspace("wa", "A", "main", {pane("pa")}), workspace("wb", "B", "w2", {pane("pb")})});
    // make_app() builds the application without opening windows, which leaves room to set the
    // failure hook before open_windows() is called. With start() the hook would come too late.
    make_app();
    app->set_open_failure([](const std::string& id) { return id == "w2"; });
    ::testing::internal::CaptureStderr();
    app->open_windows();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, ::testing::HasSubstr("could not open the window w2\n"));
    EXPECT_THAT(window_ids_shown(), ElementsAre("main"));
    EXPECT_THAT(state().open_windows, ElementsAre("main"));
    // Its workspace is not lost: it is shown in the window that did open.
    EXPECT_EQ(state().find_workspace("wb")->window_id, "main");
}

TEST_F(Windows, WhenTheOnlyWindowFailsKorvidQuitsWithTheStoreWritten) {
    make_app();
    app->set_open_failure([](const std::string&) { return true; });
    ::testing::internal::CaptureStderr();
    // open_windows() is called from inside run_until_quit(), since the failure of the only window
    // is itself what makes korvid quit.
    const int rc = run_until_quit([&] { app->open_windows(); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 0);
    // The whole of stderr is compared here, not a part of it, so a second message or a repeated
    // attempt to open the window would fail the test.
    EXPECT_EQ(err, "could not open the window main\n");
    EXPECT_TRUE(state().open_windows.empty());
    EXPECT_EQ(app->shutdown_count(), 1);
    // The workspace of the first start is written with the id "main" although no such window ever
    // opened, so nothing is lost for the next start.
    EXPECT_THAT(workspace_windows(read_store()), ElementsAre("main"));
}

TEST_F(Windows, NewWindowOpensW2WithOneWorkspaceAndATerminal) {
    start();
    app->actions().action(ActionId::NewWindow)->trigger();
    EXPECT_THAT(window_ids_shown(), ElementsAre("main", "w2"));
    EXPECT_THAT(state().open_windows, ElementsAre("main", "w2"));
    // Holds pointers into the state's own list of workspaces. They are good only as long as no
    // workspace is added or removed, so nothing may be triggered between the loop and the last
    // check.
    std::vector<const Workspace*> in_w2;
    for (const Workspace& w : state().workspaces())
        if (w.window_id == "w2") in_w2.push_back(&w);
    ASSERT_EQ(in_w2.size(), 1u);
    ASSERT_EQ(in_w2[0]->panes.size(), 1u);
    EXPECT_NE(live_terminals_of(state())->view(in_w2[0]->panes[0].id), nullptr);
}

TEST_F(Windows, ClosedWindowsPopoverAndEditorAreGone) {
    write_workspaces({workspace("wa", "A", "main", {pane("pa")}), workspace("wb", "B", "w2", {pane("pb")})});
    start();
    // Both rounds aim the popover and the editor at wb and pb, and only the window ids differ.
    // What is cleared thus depends on the window in which the popover or editor is open, not on
    // the workspace or pane it is about.
    struct Case {
        const char* name;
        std::string popover_window, editing_window;
        bool popover_left, editing_left;
    };
    for (const Case& c : std::vector<Case>{{"both of the closed window", "w2", "w2", false, false},
                                           {"both of the other window", "main", "main", true, true}}) {
        SCOPED_TRACE(c.name);
        state().popover = Popover::WorkspaceMenu("wb");
        state().popover_window = c.popover_window;
        state().editing = EditTarget::EditPane("pb");
        state().editing_window = c.editing_window;
        // The closing is played on the state alone, without closing the widget. The id is
        // registered anew in each round because the round before has taken it out.
        state().register_window("w2");
        state().window_closed("w2");
        EXPECT_EQ(state().popover.has_value(), c.popover_left);
        EXPECT_EQ(state().editing.has_value(), c.editing_left);
    }
}

TEST_F(Windows, StoredRectangleIsUsedOrTheDefault) {
    // The offscreen display is 800 x 600.
    write_workspaces({workspace("wa", "A", "main", {pane("pa")}), workspace("wb", "B", "w2", {pane("pb")}),
                      workspace("wc", "C", "w3", {pane("pc")})},
                     [](StoreData& d) {
                         d.window_bounds["main"] = WindowBounds{40, 30, 500, 400, false};
                         // One side is enough to refuse a rectangle: the width of 199 is too small
                         // while the height of 400 is fine. Window w2 then gets main's size, 500 x
                         // 400, one step of 32 px from main's corner: 40 + 32 = 72 and 30 + 32 =
                         // 62.
                         d.window_bounds["w2"] = WindowBounds{40, 30, 199, 400, false};
                         // Same corner as main on purpose: a cascade would have moved it to 72,
                         // 62, but a usable saved rectangle is not shifted.
                         d.window_bounds["w3"] = WindowBounds{40, 30, 520, 420, false};
                     });
    start();
    EXPECT_EQ(app->main_window("main")->geometry(), QRect(40, 30, 500, 400));
    // A saved rectangle is used as it is, also on top of another window.
    EXPECT_EQ(app->main_window("w3")->geometry(), QRect(40, 30, 520, 420));
    // Not at its saved place: cascaded from the window already open.
    EXPECT_EQ(app->main_window("w2")->geometry(), QRect(72, 62, 500, 400));
}

TEST_F(Windows, ANewWindowCascadesFromTheCurrentOneAndSavedOnesKeepTheirPlace) {
    // The offscreen display is 800 x 600.
    write_workspaces({workspace("wa", "A", "main", {pane("pa")})}, [](StoreData& d) {
        d.window_bounds["main"] = WindowBounds{100, 80, 500, 400, false};
    });
    start();
    ASSERT_EQ(app->main_window("main")->geometry(), QRect(100, 80, 500, 400));
    app->actions().action(ActionId::NewWindow)->trigger();
    ASSERT_THAT(window_ids_shown(), ElementsAre("main", "w2"));
    // One step of 32 px from main, right and down: 100 + 32 = 132 and 80 + 32 = 112, with main's
    // size.
    EXPECT_EQ(app->main_window("w2")->geometry(), QRect(132, 112, 500, 400));
    // Main is still current: the next step from it is taken by w2, so w3 goes one further.
    app->actions().action(ActionId::NewWindow)->trigger();
    ASSERT_THAT(window_ids_shown(), ElementsAre("main", "w2", "w3"));
    EXPECT_EQ(app->main_window("w3")->geometry(), QRect(164, 144, 500, 400));
    // From w3 the next step would leave the display: back to its top-left corner.
    make_window_current(state(), "w3");
    MainWindow* w3 = app->main_window("w3");
    // At 290 the window still ends inside the display, at 790 of 800. One more step would start at
    // 322 and end at 822, so the width alone forces the return to the corner; the height would
    // still fit (182 + 400 = 582).
    w3->setGeometry(QRect(290, 150, 500, 400));
    app->actions().action(ActionId::NewWindow)->trigger();
    // Its frame, not only its inside, starts at the corner.
    const QPoint frame = w3->geometry().topLeft() - w3->frameGeometry().topLeft();
    // geometry() leaves the frame out, so a window whose frame starts at 0, 0 has its inside at
    // the frame's left and top thickness. That thickness is measured on w3, which is already
    // shown.
    EXPECT_EQ(app->main_window("w4")->geometry(), QRect(frame, QSize(500, 400)));
}

// The offscreen display (800 x 800) is smaller than the default window (1280 x 800) and
// shorter than a summary stored at 340 x 900: what opens at its default, or at a stored
// rectangle larger than the display, fits the display's usable area; a stored rectangle
// that fits keeps its size and place. (The offscreen platform puts a 2 px frame around
// a window and moves it by that much once shown: places are compared within 2 px.)
TEST_F(Windows, WindowsLargerThanTheDisplayFitIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // These two checks guard the cases below: on a larger display the default width or the stored
    // height of 900 would fit, and the test would pass without any fitting.
    ASSERT_LT(area.width(), 1280);
    ASSERT_LT(area.height(), 900);
    struct Case {
        const char* name;
        std::optional<WindowBounds> main, summary;
        std::optional<QRect> main_at, summary_at;  // when kept as stored
    };
    const std::vector<Case> cases{
        {"the defaults", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"stored larger than the display", WindowBounds{30, 20, 1500, 950, false},
         WindowBounds{100, 50, 340, 900, false}, std::nullopt, std::nullopt},
        {"stored wider only", WindowBounds{30, 20, 1500, 400, false}, std::nullopt, std::nullopt,
         std::nullopt},
        {"stored and fitting", WindowBounds{40, 30, 500, 400, false}, WindowBounds{300, 100, 300, 400, false},
         QRect(40, 30, 500, 400), QRect(300, 100, 300, 400)},
    };
    // The sum of both differences may be 4, which is 2 px across plus 2 px down.
    const auto near = [](QPoint a, QPoint b) { return (a - b).manhattanLength() <= 4; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs an application of its own, as the stored rectangles are only looked at
        // when windows open. The old one goes before the new store is written.
        delete app.data();
        write_workspaces({workspace("wa", "A", "main", {pane("pa")})}, [&](StoreData& d) {
            if (c.main) d.window_bounds["main"] = *c.main;
            if (c.summary) d.widget_bounds["Summary"] = *c.summary;
        });
        start();
        MainWindow* main = app->main_window("main");
        ASSERT_NE(main, nullptr);
        open_pop_out(state(), PopOutKind::Summary);
        QWidget* summary = state().popouts.at(PopOutKind::Summary);
        ASSERT_NE(summary, nullptr);
        settle();
        // The cast gives both tuples the same type; with a MainWindow* in one and a QWidget* in
        // the other, the braced list could not be looped over.
        for (auto [name, window, kept] :
             {std::tuple{"main", (QWidget*)main, c.main_at}, std::tuple{"summary", summary, c.summary_at}}) {
            SCOPED_TRACE(name);
            const QRect g = window->geometry();
            EXPECT_TRUE(area.adjusted(-2, -2, 2, 2).contains(g))
                << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
            // The 2 px allowed on each side above would let a window of 804 px through on a
            // display of 800, so the size is also held to the exact limit.
            EXPECT_LE(g.width(), area.width());
            EXPECT_LE(g.height(), area.height());
            if (kept) {
                EXPECT_EQ(g.size(), kept->size());
                EXPECT_TRUE(near(g.topLeft(), kept->topLeft())) << g.x() << "," << g.y();
            }
        }
        // True for the stored heights of 400, including the case that is only too wide: its width
        // shrinks, but its y of 20 and its height must stay. The x is compared with itself, so
        // only y counts here.
        if (c.main && c.main->height < area.height()) {
            EXPECT_TRUE(near(main->pos(), QPoint(main->x(), int(c.main->y))))
                << "the side that fits keeps its place";
            EXPECT_EQ(main->height(), int(c.main->height));
        }
        delete summary;
    }
}

// "Choose folder…" of a workspace's menu: the folder prompt belongs to the main window it was
// chosen in, and stays on top while a pop-out that stays on top is shown (else the window
// manager keeps it under that pop-out).
TEST_F(Windows, FolderPromptBelongsToItsWindowAndStaysOnTopWithThePopOuts) {
    struct Case {
        const char* name;
        std::optional<bool> pop_out_on_top;  // none: no pop-out
        bool on_top;
    };
    const std::vector<Case> cases{
        {"no pop-out", std::nullopt, false},
        {"a pop-out on top", true, true},
        {"a pop-out as an ordinary window", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete app.data();
        write_workspaces(
            {workspace("wa", "A", "main", {pane("pa")}), workspace("wb", "B", "w2", {pane("pb")})});
        start();
        MainWindow* w2 = app->main_window("w2");
        ASSERT_NE(w2, nullptr);
        if (c.pop_out_on_top) {
            // The setting is changed before the pop-out opens, so that the pop-out is created with
            // it.
            state().store.settings.resources.popout_always_on_top = *c.pop_out_on_top;
            open_pop_out(state(), PopOutKind::Summary);
        }
        settle();
        QWidget* dots = w2->findChild<QWidget*>("ws-menu:0");
        ASSERT_NE(dots, nullptr);
        WindowPointer::click(dots);
        settle();
        QWidget* choose = w2->findChild<QWidget*>("m-folder");
        ASSERT_TRUE(choose && choose->isVisible());
        WindowPointer::click(choose);
        settle();
        auto* prompt = w2->findChild<QFileDialog*>("folder-prompt");
        ASSERT_NE(prompt, nullptr);
        ASSERT_TRUE(wait_until([&] { return prompt->isVisible(); }));
        EXPECT_EQ(prompt->parentWidget(), w2);
        // A widget has a window handle only once its native window exists, and the next check
        // reads the transient parent through it.
        ASSERT_NE(prompt->windowHandle(), nullptr);
        EXPECT_EQ(prompt->windowHandle()->transientParent(), w2->windowHandle());
        // What counts is a pop-out that is on top, not just any open one: in the third case a
        // summary is shown as an ordinary window and the prompt must stay ordinary too.
        EXPECT_EQ(bool(prompt->windowFlags() & Qt::WindowStaysOnTopHint), c.on_top);
        // Searches without a name, so a file dialog of any kind under main would fail the test.
        EXPECT_EQ(app->main_window("main")->findChild<QFileDialog*>(), nullptr);
        prompt->reject();
        for (auto& [kind, window] : state().popouts) delete window.data();
    }
}

// A second start on the same store: its box stays on top, whatever the running korvid shows.
TEST_F(Windows, AlreadyRunningBoxStaysOnTop) {
    // The test takes the lock itself and so plays the running korvid; run_app() then finds the
    // store taken and returns no application.
    StoreLock::Outcome held = StoreLock::acquire(state_dir);
    ASSERT_EQ(held.kind, StoreLock::Outcome::Held);
    EXPECT_EQ(run_app(), nullptr);
    QWidget* box = nullptr;
    // With no application returned there is no owner to ask for the box, so it is looked up by
    // object name among all top-level widgets. The test deletes it at the end.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "already-running") box = w;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(wait_until([&] { return box->isVisible(); }));
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(qobject_cast<QMessageBox*>(box)->text(), "korvid is already running.");
    delete box;
}

TEST_F(Windows, MenusCarryTheLabelsAndKeys) {
    start();
    QMenuBar* bar = app->main_window("main")->menuBar();
    // Builds one line per menu: its title and a colon, then the item texts split by spaces, with "
    // |" for a separator. Order and grouping are thus compared along with the labels; the keys are
    // compared in the Actions test below.
    std::vector<std::string> got;
    for (QAction* top : bar->actions()) {
        std::string line = top->text().toStdString() + ":";
        for (QAction* item : top->menu()->actions())
            line += item->isSeparator() ? std::string(" |") : " " + item->text().toStdString();
        got.push_back(line);
    }
    EXPECT_THAT(
        got, ElementsAre("korvid: Settings\u2026 | Quit korvid",
                         "Shell: New Terminal Close Terminal | New Workspace New Window",
                         "Resources: Pop Out Resources Summary | Pop Out CPU Pop Out CPU and RAM Pop Out RAM "
                         "Pop Out Disk I/O Pop Out Network I/O | Processes",
                         "View: Toggle Sidebar"));
}

TEST(Actions, KeysAndNames) {
    struct Case {
        ActionId id;
        const char* name;
        QList<QKeySequence> keys;
    };
    const std::vector<Case> cases = {
        {ActionId::NewTerminal, "korvid::NewTerminal", {QKeySequence("Ctrl+Shift+T")}},
        {ActionId::CloseTerminal, "korvid::CloseTerminal", {QKeySequence("Ctrl+Shift+W")}},
        {ActionId::NewWorkspace, "korvid::NewWorkspace", {QKeySequence("Ctrl+Shift+N")}},
        {ActionId::NewWindow, "korvid::NewWindow", {QKeySequence("Ctrl+Alt+N")}},
        {ActionId::ToggleSidebar, "korvid::ToggleSidebar", {QKeySequence("Ctrl+Shift+B")}},
        {ActionId::OpenSettings,
         "korvid::OpenSettings",
         {QKeySequence("Ctrl+Shift+,"), QKeySequence("Ctrl+Shift+<")}},
        {ActionId::Quit, "korvid::Quit", {QKeySequence("Ctrl+Shift+Q")}},
        {ActionId::PopOutCpu, "korvid::PopOutCpu", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ActionInfo& info = action_info(c.id);
        EXPECT_EQ(info.name, c.name);
        // Checks the way back as well: the name found through the id must lead to the same id.
        EXPECT_EQ(action_by_name(c.name), c.id);
        // An empty keystroke means the action has no shortcut, as with PopOutCpu. It is not given
        // to key_sequences(), which is only for real keystrokes.
        if (info.keystroke.empty()) {
            EXPECT_TRUE(c.keys.isEmpty());
        } else {
            // One keystroke can stand for several sequences, and their order counts. OpenSettings
            // needs two because with Shift held the comma key may arrive as "<", depending on the
            // keyboard layout.
            EXPECT_EQ(key_sequences(info.keystroke), c.keys);
        }
    }
    int window_level = 0;
    // Goes through the whole table, not just the cases above. Adding an action that counts as
    // window level, or changing one, means changing the expected 5 too.
    for (const ActionInfo& a : action_table()) window_level += a.window_level;
    EXPECT_EQ(window_level, 5);
}

TEST(ActionsDeath, BadKeystrokeStops) {
    // Modifiers with no key after them. The call ends the process, so EXPECT_DEATH runs it in a
    // child process and looks for the text in that child's stderr.
    EXPECT_DEATH(key_sequences("ctrl-shift-"), "bad keystroke");
    // Here the key is fine but the modifier is unknown; it must stop the program rather than be
    // dropped, which would leave a plain "t" as the shortcut.
    EXPECT_DEATH(key_sequences("hyper-t"), "bad keystroke");
}

}  // namespace
}  // namespace korvid::testing
