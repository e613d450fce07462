// The workspace menu and the delete confirmation.
#include <QTemporaryDir>

#include "shell/folders.h"
#include "sidebar_fixture.h"
#include "state/live_terminals.h"
#include "state/settings_changes.h"
#include "ui/parts/controls.h"
#include "ui/sidebar/menu_rules.h"

namespace korvid::testing {
namespace {

using WorkspaceMenu = SidebarTest;

// Returns the visible rows as "objectName=label" strings from top to bottom, so one comparison
// checks which rows exist, their wording and their order on screen.
std::vector<QString> menu_ids(QWidget* panel) {
    // Forces any pending layout to run now. The sort below relies on y(), and stale positions
    // would give a wrong order.
    panel->layout()->activate();
    std::vector<std::pair<int, QString>> rows;
    // findChildren follows the object tree, not the screen, so each row is paired with its y and
    // sorted afterwards. isVisibleTo(panel) drops rows hidden inside the panel without requiring
    // the panel itself to be on screen.
    for (auto* r : panel->findChildren<MenuRow*>())
        if (r->isVisibleTo(panel)) rows.push_back({r->y(), r->objectName() + "=" + r->label()});
    // Pairs compare by y first; the text only breaks ties between rows at the same height.
    std::sort(rows.begin(), rows.end());
    std::vector<QString> out;
    for (auto& [y, s] : rows) out.push_back(s);
    return out;
}

TEST_F(WorkspaceMenu, EntriesWithAndWithoutAFolder) {
    open();
    click("ws-menu:0");
    auto* panel = find_element<PopoverPanel>(window.get(), "ws-menu-panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(menu_ids(panel), (std::vector<QString>{"m-rename=Rename", "m-folder=Choose folder…",
                                                     "m-park=Park (stop its terminals)",
                                                     "m-move-new=New window", "m-delete=Delete…"}));
    EXPECT_EQ(find_element<QLabel>(panel, "m-folder-line")->text(),
              "Not set. New terminals start in your home folder.");
    EXPECT_TRUE(find_element<MenuRow>(panel, "m-delete")->destructive());

    // The folder is set while the menu is open, so this also checks that an open menu picks up the
    // change: "Choose" becomes "Change", and the reveal and clear rows appear.
    state().set_workspace_folder("wa", "/srv/project");
    settle();
    // Looked up again after settling, so the test holds whether the panel is updated in place or
    // replaced.
    panel = find_element<PopoverPanel>(window.get(), "ws-menu-panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(menu_ids(panel),
              (std::vector<QString>{"m-rename=Rename", "m-folder=Change folder…", "m-reveal=Show in Explorer",
                                    "m-clear-folder=Clear folder", "m-park=Park (stop its terminals)",
                                    "m-move-new=New window", "m-delete=Delete…"}));
    EXPECT_EQ(find_element<QLabel>(panel, "m-folder-line")->text(), "/srv/project");

    // Reveal goes through the platform's safe reveal and closes the menu.
    click("m-reveal");
    EXPECT_EQ(services->revealed, QStringList{"/srv/project"});
    EXPECT_FALSE(state().popover);
    EXPECT_EQ(find_element<PopoverPanel>(window.get(), "ws-menu-panel"), nullptr);

    click("ws-menu:0");
    click("m-clear-folder");
    // An empty string is how a workspace without a folder is stored.
    EXPECT_EQ(state().find_workspace("wa")->folder, "");
    EXPECT_FALSE(state().popover);
}

// Without a project folder, the folder line says where new terminals really start:
// the start folder when it names an existing folder, else the home folder. It follows
// the setting while the menu is open.
TEST_F(WorkspaceMenu, FolderLineNamesWhereNewTerminalsStart) {
    // The directory must outlive the loop: the first and last cases need it to exist on disk, and
    // it is removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string file = folder + "/notes.txt";
    // Opening for writing creates an empty notes.txt, giving the "a file" case a path that exists
    // but is not a folder. The temporary QFile closes at the end of the statement.
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
    const std::string home_text = "Not set. New terminals start in your home folder.";
    struct Case {
        const char* name;
        std::string start_folder, text, starts_in;
    };
    // The cases run in order against the same open menu. The last repeats the first, so the line
    // must also change back from the home text to the start folder text.
    const std::vector<Case> cases{
        {"a start folder", folder, "Not set. New terminals start in your start folder, " + folder + ".",
         folder},
        {"none", "", home_text, home_dir()->toStdString()},
        {"a folder that does not exist", folder + "/gone", home_text, home_dir()->toStdString()},
        {"a file", file, home_text, home_dir()->toStdString()},
        {"a start folder again", folder, "Not set. New terminals start in your start folder, " + folder + ".",
         folder},
    };
    open();
    click("ws-menu:1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_start_directory(state(), c.start_folder);
        settle();
        ASSERT_TRUE(state().popover) << "the menu stays open";
        auto* panel = find_element<PopoverPanel>(window.get(), "ws-menu-panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(find_element<QLabel>(panel, "m-folder-line")->text().toStdString(), c.text);
        // What a new pane of this workspace really starts in.
        EXPECT_EQ(LiveTerminals::start_dir(state(), *state().find_workspace("wb"), "new-pane").toStdString(),
                  c.starts_in);
    }
    // A project folder is shown as it is.
    state().set_workspace_folder("wb", "/srv/project");
    settle();
    auto* panel = find_element<PopoverPanel>(window.get(), "ws-menu-panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(find_element<QLabel>(panel, "m-folder-line")->text(), "/srv/project");
}

TEST_F(WorkspaceMenu, MoveTargetsAndTheirLabels) {
    const std::vector<std::string> open = {"main", "w2", "w10"};
    // The current window is left out, and the ids sort as text, not as numbers: "w10" comes before
    // "w2" because '1' sorts before '2'. The input order differs, so it cannot pass by merely
    // being kept.
    EXPECT_EQ(move_targets(open, "main"),
              (std::vector<MoveTarget>{{"w10", "Window 10"}, {"w2", "Window 2"}}));
    EXPECT_EQ(move_targets(open, "w2"),
              (std::vector<MoveTarget>{{"main", "Window 1"}, {"w10", "Window 10"}}));
    EXPECT_TRUE(move_targets({"main"}, "main").empty());
    // Both leading letters are dropped here, not just one.
    EXPECT_EQ(window_label("ww3"), "Window 3");

    state().open_windows = open;
    // The local vector named open hides the fixture's method, hence the explicit this.
    this->open();
    click("ws-menu:1");
    auto* panel = find_element<PopoverPanel>(window.get(), "ws-menu-panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(find_element<MenuRow>(panel, "m-move:0")->label(), "Window 10");
    EXPECT_EQ(find_element<MenuRow>(panel, "m-move:1")->label(), "Window 2");
    // The number in m-move:1 is an index into the sorted targets, so it means w2 here, not window
    // 1.
    click("m-move:1");
    EXPECT_EQ(state().find_workspace("wb")->window_id, "w2");
    EXPECT_FALSE(state().popover);
    // wa and wb were the two rows of main; with wb moved away, only ws:0 is left.
    EXPECT_EQ(find("ws:1"), nullptr);
}

TEST_F(WorkspaceMenu, PlacementRule) {
    struct Row {
        float row_top, height, viewport;
        bool above;
    };
    // The menu goes above only when both hold: row_top + 32 + height exceeds viewport - 8, and
    // row_top is greater than height. For the last row, 405 + 32 + 356 = 793 is beyond 792 and 405
    // is more than 356, so it opens above.
    const std::vector<Row> rows{
        {76, 300, 700, false},                           // room below
        {500, 300, 700, true},                           // no room below, room above
        {300, 300, 700, false},                          // not more room above than the menu needs
        {301, 300, 600, true},  {250, 300, 400, false},  // a window too short for either: below
        {400, 356, 800, false},                          // 400 + 32 + 356 = 788 is not beyond 792
        {405, 356, 800, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(workspace_menu_opens_above(r.row_top, r.height, r.viewport), r.above)
            << r.row_top << " " << r.height << " " << r.viewport;
    // From the base of 300, the flag adds 56 and a count of two adds another 56, which is 28 for
    // each counted entry and 412 in total.
    EXPECT_EQ(workspace_menu_height(false, 0), 300);
    EXPECT_EQ(workspace_menu_height(true, 2), 356 + 56);
}

TEST_F(WorkspaceMenu, MenuOpensAboveARowNearTheBottom) {
    // Six more workspaces next to wa and wb give the rows ws:0 to ws:7, enough to push the last
    // one into the lower part of the window.
    for (int i = 0; i < 6; ++i) state().new_workspace_in_window("main");
    state().select_workspace("wa");
    settle();
    open();
    // The height of 600 sets the limit of 592 used in the sum below.
    window->resize(900, 600);
    settle();
    // ws:0 lies at 76: below. ws:7 lies at 76 + 7 * 34 + 8 + 3 * 25 = 397: above (397 > 300 and
    // 397 + 32 + 300 > 592).
    click("ws-menu:0");
    auto* panel = find_element<PopoverPanel>(window.get(), "ws-menu-panel");
    ASSERT_NE(panel, nullptr);
    // The row is nested inside other widgets, so its corner is mapped to window coordinates before
    // it is compared with the panel's position.
    const int row0_top = find("ws:0")->mapTo(window.get(), QPoint(0, 0)).y();
    EXPECT_EQ(panel->y(), row0_top + 30);
    // Closes the first menu, so that the next click on another row's dots starts from a closed
    // state.
    click("ws-menu:0");
    ASSERT_FALSE(state().popover);
    click("ws-menu:7");
    panel = find_element<PopoverPanel>(window.get(), "ws-menu-panel");
    ASSERT_NE(panel, nullptr);
    const int row7_top = find("ws:7")->mapTo(window.get(), QPoint(0, 0)).y();
    // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to get the
    // true lower edge. That edge reaches 2 px into the row.
    EXPECT_EQ(panel->geometry().bottom() + 1, row7_top + 2);
    EXPECT_EQ(panel->width(), 256);
    // Right-aligned 4 px inside the row's right edge, kept inside the window.
    const int row_right = find("ws:7")->mapTo(window.get(), QPoint(find("ws:7")->width(), 0)).x();
    EXPECT_EQ(panel->x(), std::max(0, row_right - 4 - 256));
}

TEST_F(WorkspaceMenu, DotsClosesItsOpenMenuWithOneClick) {
    open();
    click("ws-menu:0");
    ASSERT_TRUE(state().popover);
    // The second click must leave the menu closed. If the press closed it and the same click then
    // opened it again, the popover would still be set here.
    click("ws-menu:0");
    EXPECT_FALSE(state().popover);
    EXPECT_EQ(find_element<PopoverPanel>(window.get(), "ws-menu-panel"), nullptr);
    // A press elsewhere (the backdrop) closes it too.
    click("ws-menu:0");
    ASSERT_TRUE(state().popover);
    QTest::mouseClick(window->main_area, Qt::LeftButton);
    settle();
    EXPECT_FALSE(state().popover);
}

TEST_F(WorkspaceMenu, DeleteConfirmation) {
    // Only a count of exactly 1 takes the singular; 0 is worded like the larger counts.
    EXPECT_EQ(delete_confirmation_text("A", 0), "Delete \"A\"? Its 0 terminals will be stopped.");
    EXPECT_EQ(delete_confirmation_text("A", 1), "Delete \"A\"? Its 1 terminal will be stopped.");
    EXPECT_EQ(delete_confirmation_text("A", 2), "Delete \"A\"? Its 2 terminals will be stopped.");

    open();
    click("ws-menu:0");
    click("m-delete");
    ASSERT_TRUE(state().popover);
    // The confirmation takes the place of the menu in the same popover state, so the two are not
    // open together.
    EXPECT_EQ(*state().popover, Popover::ConfirmDelete("wa"));
    auto* panel = find_element<PopoverPanel>(window.get(), "confirm-panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(find_element<QLabel>(panel, "confirm-text")->text(),
              "Delete \"Name wa\"? Its 3 terminals will be stopped.");
    click("cancel-delete");
    EXPECT_FALSE(state().popover);
    ASSERT_NE(state().find_workspace("wa"), nullptr);

    // Cancelling closed everything, so the whole path is walked again from the dots.
    click("ws-menu:0");
    click("m-delete");
    click("confirm-delete");
    EXPECT_EQ(state().find_workspace("wa"), nullptr);
    // The exact list also shows that the cancelled attempt above stopped no terminal, since its
    // ids would appear here as well.
    EXPECT_EQ(t.host.killed, (std::vector<std::string>{"pa1", "pa2", "pa3"}));
    EXPECT_FALSE(state().popover);
}

// The menu's rows sit 4 px inside the panel's border; the confirmation has 12 px of its own.
TEST_F(WorkspaceMenu, PanelPadding) {
    open();
    for (int round = 0; round < 2; ++round) {  // again after the confirmation used the panel
        click("ws-menu:0");
        auto* panel = find_element<PopoverPanel>(window.get(), "ws-menu-panel");
        ASSERT_NE(panel, nullptr);
        // The geometry read below is only current once the layout has run.
        panel->layout()->activate();
        const QRect first = find_element<MenuRow>(panel, "m-rename")->geometry();
        const QRect last = find_element<MenuRow>(panel, "m-delete")->geometry();
        EXPECT_EQ(first.topLeft(), QPoint(4, 4)) << "round " << round;
        // 4 px on the left and 4 px on the right make the 8.
        EXPECT_EQ(first.width(), panel->width() - 8);
        // Both sides count inclusively: the panel's last pixel row is height - 1, and the menu row
        // ends 4 px above it.
        EXPECT_EQ(last.bottom(), panel->height() - 1 - 4);

        click("m-delete");
        auto* confirm = find_element<PopoverPanel>(window.get(), "confirm-panel");
        ASSERT_NE(confirm, nullptr);
        confirm->layout()->activate();
        EXPECT_EQ(find_element<QLabel>(confirm, "confirm-text")->geometry().topLeft(), QPoint(12, 12));
        // Leaves no popover open, so the next round's click on the dots opens the menu afresh.
        click("cancel-delete");
    }
}

TEST_F(WorkspaceMenu, FolderPromptAnswerIsAppliedCancelIsNot) {
    open();
    click("ws-menu:1");
    click("m-folder");
    EXPECT_FALSE(state().popover) << "the menu closes before the prompt";
    ASSERT_EQ(services->prompts, QStringList{"Choose the project folder"});
    services->pending_prompt = {};  // cancelled: the prompt never answers
    settle();
    EXPECT_EQ(state().find_workspace("wb")->folder, "");

    click("ws-menu:1");
    click("m-folder");
    services->answer_prompt("/home/user/réseau");
    EXPECT_EQ(state().find_workspace("wb")->folder, "/home/user/réseau");

    // A folder chosen after its workspace was deleted is dropped.
    click("ws-menu:1");
    click("m-folder");
    // The prompt is still pending at this point, so its answer arrives for an id that no longer
    // exists. It must neither fail nor bring the workspace back.
    state().delete_workspace("wb");
    services->answer_prompt("/elsewhere");
    EXPECT_EQ(state().find_workspace("wb"), nullptr);
}

TEST_F(WorkspaceMenu, ParkAndLaunch) {
    open();
    click("ws-menu:1");
    click("m-park");
    EXPECT_TRUE(state().find_workspace("wb")->parked);
    EXPECT_FALSE(state().popover);
    // The field is written directly, so notify() is needed to let the sidebar know; the parked row
    // has to be on show before its dots can be clicked.
    state().parked_expanded = true;
    state().notify();
    settle();
    // Parked rows are numbered from 1000, apart from the ordinary ones, so wb is no longer at
    // index 1.
    click("ws-menu:1000");
    auto* panel = find_element<PopoverPanel>(window.get(), "ws-menu-panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(find_element<MenuRow>(panel, "m-park")->label(), "Launch terminals");
    // The same row does both jobs: it parks a running workspace and launches a parked one.
    click("m-park");
    EXPECT_FALSE(state().find_workspace("wb")->parked);
}

TEST_F(WorkspaceMenu, NewWindowOpensOrLeavesTheWorkspaceWhereItWas) {
    open();
    // The test owns the windows that the opener creates and keeps them alive until it clears the
    // vector.
    std::vector<std::unique_ptr<SidebarWindow>> opened;
    window->sidebar->set_window_opener([&](AppState& s, const std::string& id) {
        opened.push_back(std::make_unique<SidebarWindow>(s, id));
        opened.back()->show();
        return true;
    });
    // Drops any save already waiting, so the save_scheduled() check further down can only be met
    // by the move itself.
    t.state->save_task.cancel();
    click("ws-menu:1");
    click("m-move-new");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(state().find_workspace("wb")->window_id, "w2");
    EXPECT_EQ(state().open_windows, (std::vector<std::string>{"main", "w2"}));
    settle();
    // Rows are numbered per window: wb was ws:1 in main and is ws:0 in its new window.
    EXPECT_NE(opened[0]->find("ws:0"), nullptr);
    EXPECT_EQ(opened[0]->find<WorkspaceRow>("ws:0")->name()->text(), "Name wb");
    EXPECT_TRUE(t.save_scheduled());
    ASSERT_TRUE(wait_until([&] { return !t.save_scheduled(); }, 3000)) << "saved after the debounce";
    // Destroys the second window, yet w2 stays in open_windows, as the last checks show. The next
    // new window would therefore be w3.
    opened.clear();

    // A window that cannot open: no w3, and the workspace stays in main.
    window->sidebar->set_window_opener([](AppState&, const std::string&) { return false; });
    // This time the opener returns false, so the move must leave nothing behind: neither the
    // window id, nor the list of open windows, nor an active entry for w3.
    click("ws-menu:0");
    click("m-move-new");
    EXPECT_EQ(state().find_workspace("wa")->window_id, "main");
    EXPECT_EQ(state().open_windows, (std::vector<std::string>{"main", "w2"}));
    EXPECT_FALSE(state().store.workspaces->active_by_window.count("w3"));
    EXPECT_NE(find("ws:0"), nullptr);
}

}  // namespace
}  // namespace korvid::testing
