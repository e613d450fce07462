// The workspace rows: clicks, rename, the buttons inside a row and pane drops.
#include "shell/spawn_shell.h"
#include "common/window_pointer.h"
#include "sidebar_fixture.h"
#include "state/live_terminals.h"
#include "ui/parts/drag.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>

namespace korvid::testing {
namespace {

using SidebarRows = SidebarTest;

TEST_F(SidebarRows, ClickSelectsDoubleClickRenames) {
    open();
    ASSERT_EQ(*state().active_workspace_id("main"), "wa");
    click("ws:1");
    EXPECT_EQ(*state().active_workspace_id("main"), "wb");
    EXPECT_FALSE(state().editing);

    // The first click of a double click selects; the second starts the rename.
    double_click("ws:0");
    EXPECT_EQ(*state().active_workspace_id("main"), "wa");
    ASSERT_TRUE(state().editing);
    EXPECT_EQ(*state().editing, EditTarget::RenameWorkspace("wa"));
    auto* row = find<WorkspaceRow>("ws:0");
    auto* field = find_element<TextInput>(row, "text-input");
    ASSERT_NE(field, nullptr) << "the rename field sits inside the row";
    EXPECT_EQ(field->content(), "Name wa");
    EXPECT_TRUE(field->is_focused());
    EXPECT_FALSE(row->name()->isVisible());

    // The field takes the 60 characters a name keeps; Enter renames with them, trimmed.
    QTest::keyClicks(field, "  " + QString(70, 'x'));  // replaces the selected text
    EXPECT_EQ(field->content(), "  " + std::string(58, 'x'));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(state().find_workspace("wa")->name, std::string(58, 'x'));
    EXPECT_FALSE(state().editing);
    EXPECT_EQ(find_element<TextInput>(find("ws:0"), "text-input"), nullptr);
    EXPECT_TRUE(find<WorkspaceRow>("ws:0")->name()->isVisible());
    EXPECT_EQ(find<WorkspaceRow>("ws:0")->name()->text(), QString(58, 'x'));
}

TEST_F(SidebarRows, ADoubleClickBelowTheActiveWorkspaceRenamesTheRowItStartedOn) {
    // wa is active with its three panes listed under it; wb's row is below them. The first
    // click selects wb, wa's pane list folds and wb's row moves up under the pointer.
    open();
    ASSERT_EQ(*state().active_workspace_id("main"), "wa");
    ASSERT_EQ(state().find_workspace("wa")->panes.size(), 3u);
    auto* row = find<WorkspaceRow>("ws:1");
    const QPoint at = row->rect().center();
    const int top_before = row->y();
    WindowPointer::double_click(row, at, [&] { settle(); });
    settle();
    EXPECT_LT(find<WorkspaceRow>("ws:1")->y(), top_before) << "the row moved between the two presses";
    EXPECT_EQ(*state().active_workspace_id("main"), "wb");
    ASSERT_TRUE(state().editing);
    EXPECT_EQ(*state().editing, EditTarget::RenameWorkspace("wb"));

    // Two single clicks further apart than the double-click interval are no rename.
    state().end_edit(false);
    state().select_workspace("wa");
    settle();
    WindowPointer::click(find("ws:1"));
    settle();
    WindowPointer::click(find("ws:1"));
    settle();
    EXPECT_FALSE(state().editing);
}

TEST_F(SidebarRows, EscapeKeepsTheNameAClickElsewhereCommits) {
    open();
    double_click("ws:1");
    auto* field = find_element<TextInput>(find("ws:1"), "text-input");
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "Other");
    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    EXPECT_EQ(state().find_workspace("wb")->name, "Name wb");
    EXPECT_FALSE(state().editing);

    double_click("ws:1");
    field = find_element<TextInput>(find("ws:1"), "text-input");
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "Typed");
    // A blank rename keeps the old name; a click on another field commits what was typed.
    auto* other = new TextInput("", "", false, false, window->main_area);
    other->show();
    QTest::mouseClick(other, Qt::LeftButton);
    settle();
    EXPECT_EQ(state().find_workspace("wb")->name, "Typed");
    EXPECT_FALSE(state().editing);

    double_click("ws:1");
    field = find_element<TextInput>(find("ws:1"), "text-input");
    QTest::keyClicks(field, "   ");
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(state().find_workspace("wb")->name, "Typed");
}

TEST_F(SidebarRows, ButtonsInsideARowNeitherSelectNorRename) {
    state().parked_expanded = true;
    state().find_workspace("wc");
    state().move_workspace_to_window("wc", "main");
    state().select_workspace("wa");
    settle();
    open();
    ASSERT_NE(find("parked:0"), nullptr);
    // The ids: the first unparked row's dots are ws-menu:0, the first parked row's ws-menu:1000.
    EXPECT_EQ(find("ws-menu:0")->parentWidget(), find("ws:0"));
    EXPECT_EQ(find("ws-menu:1000")->parentWidget(), find("parked:0"));
    EXPECT_NE(find("ws-launch:0"), nullptr);

    click("ws-menu:1");  // wb's dots
    EXPECT_EQ(*state().active_workspace_id("main"), "wa");
    ASSERT_TRUE(state().popover);
    EXPECT_EQ(*state().popover, Popover::WorkspaceMenu("wb"));
    EXPECT_FALSE(state().editing);

    // A double click on the dots is no rename either.
    double_click("ws-menu:1");
    EXPECT_FALSE(state().editing);
    EXPECT_EQ(*state().active_workspace_id("main"), "wa");

    click("ws-launch:0");  // wc launches without becoming active
    EXPECT_FALSE(state().find_workspace("wc")->parked);
    EXPECT_EQ(*state().active_workspace_id("main"), "wa");
}

TEST_F(SidebarRows, PaneCountsAndLooks) {
    StoreData d = sample_store();
    d.workspaces->workspaces.push_back(workspace("wd", "main", {}, std::nullopt));
    t.state->store = d;
    state().fix_active_workspaces();
    open();
    EXPECT_EQ(find<WorkspaceRow>("ws:0")->count()->text(), "3");
    EXPECT_EQ(find<WorkspaceRow>("ws:1")->count()->text(), "1");
    EXPECT_EQ(find<WorkspaceRow>("ws:2")->count()->text(), "0");
    // The dots are invisible at rest and shown while the menu is open.
    EXPECT_EQ(opacity_of(find("ws-menu:1")), 0.0);
    click("ws-menu:1");
    EXPECT_EQ(opacity_of(find("ws-menu:1")), 1.0);
}

// Pixels of the widget's picture that differ from its corner (the background).
int drawn_pixels(QWidget* w) {
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb background = img.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != background;
    return n;
}

// The dots fade by painting: nothing of them is drawn at rest, and under the
// pointer they are drawn in the text colour.
TEST_F(SidebarRows, RowDotsAreDrawnOnlyWhileShown) {
    open();
    auto* dots = find<IconBox>("ws-menu:1");
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(drawn_pixels(dots), 0) << "at rest";
    EXPECT_EQ(dots->shown_color(), current_theme().muted);

    WindowPointer::move(dots, dots->rect().center(), Qt::NoButton);
    settle();
    EXPECT_EQ(opacity_of(dots), 1.0);
    EXPECT_EQ(dots->shown_color(), current_theme().text);
    EXPECT_GT(drawn_pixels(dots), 0) << "under the pointer";

    WindowPointer::move(find("ws:0"), QPoint(4, 4), Qt::NoButton);
    settle();
    EXPECT_EQ(opacity_of(dots), 0.0);
    EXPECT_EQ(drawn_pixels(dots), 0) << "the pointer gone";
}

TEST_F(SidebarRows, PaneDropMovesThePaneIntoTheRowsWorkspace) {
    state().parked_expanded = true;
    state().move_workspace_to_window("wc", "main");
    state().select_workspace("wa");
    settle();
    SidebarWindow& w = open();
    // A pane title as the pane grid makes it: a drag source carrying the pane.
    auto* header = new QWidget(w.main_area);
    header->setObjectName("pane-header:0");
    header->setGeometry(10, 10, 200, 24);
    header->show();
    std::string dragged = "pa1";
    set_drag_source<PaneDrag>(
        header,
        [&] {
            return PaneDrag{dragged, "Terminal 1", current_theme().cyan};
        },
        [](const PaneDrag& d) -> QWidget* { return new_drag_ghost(d); });
    auto drag_to = [&](const QString& target_id) {
        QWidget* target = find(target_id);
        ASSERT_NE(target, nullptr);
        const QPoint start(20, 12);
        QTest::mousePress(header, Qt::LeftButton, {}, start);
        const QPoint over = header->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        QTest::mouseMove(header, start + QPoint(30, 0));
        QTest::mouseMove(header, over);
        settle();
        EXPECT_TRUE(drag_over(target)) << target_id.toStdString();
        QTest::mouseRelease(header, Qt::LeftButton, {}, over);
        settle();
    };
    const std::set<std::string> running_before = t.host.running;
    drag_to("ws:1");
    EXPECT_EQ(pane_ids(ws(t, "wb")), (std::vector<std::string>{"pb1", "pa1"}));
    EXPECT_EQ(pane_ids(ws(t, "wa")), (std::vector<std::string>{"pa2", "pa3"}));
    EXPECT_TRUE(t.host.killed.empty()) << "the moved pane's shell keeps running";

    // On its own row, or on a parked row, nothing happens.
    dragged = "pa2";
    drag_to("ws:0");
    EXPECT_EQ(pane_ids(ws(t, "wa")), (std::vector<std::string>{"pa2", "pa3"}));
    drag_to("parked:0");
    EXPECT_EQ(pane_ids(ws(t, "wa")), (std::vector<std::string>{"pa2", "pa3"}));
    EXPECT_EQ(pane_ids(ws(t, "wc")), (std::vector<std::string>{"pc1"}));
}

}  // namespace
}  // namespace korvid::testing

namespace korvid::testing {
namespace {

// The same drop with real shells on real PTYs: the moved pane keeps its shell.
TEST(SidebarRealShells, DroppedPaneKeepsItsRunningShell) {
    QTemporaryDir tmp;
    const QByteArray saved_home = qgetenv("HOME");
    QDir().mkpath(tmp.path() + "/home");
    qputenv("HOME", (tmp.path() + "/home").toUtf8());  // keeps the user's profile out of the shells
    {
        StoreData d = sample_store();
        auto state =
            std::make_unique<AppState>(LoadedStore{d, std::nullopt}, (tmp.path() + "/state").toStdString());
        LiveTerminals shells(tmp.path() + "/state");
        state->set_shell_host(&shells);
        state->ensure_terminals();
        auto pid_of = [&](const std::string& pane) -> pid_t {
            auto it = shells.terminals().find(pane);
            return it == shells.terminals().end() ? 0 : it->second.child().pid();
        };
        ASSERT_TRUE(wait_until([&] { return pid_of("pa1") > 0; }, 20000));
        const pid_t before = pid_of("pa1");

        SidebarWindow window(*state, "main");
        window.show();
        QApplication::processEvents();
        auto* header = new QWidget(window.main_area);
        header->setObjectName("pane-header:0");
        header->setGeometry(10, 10, 200, 24);
        header->show();
        set_drag_source<PaneDrag>(
            header,
            [] {
                return PaneDrag{"pa1", "Terminal 1", current_theme().cyan};
            },
            [](const PaneDrag& d) -> QWidget* { return new_drag_ghost(d); });
        QWidget* target = window.find("ws:1");
        ASSERT_NE(target, nullptr);
        const QPoint start(20, 12);
        const QPoint over = header->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        QTest::mousePress(header, Qt::LeftButton, {}, start);
        QTest::mouseMove(header, start + QPoint(30, 0));
        QTest::mouseMove(header, over);
        QTest::mouseRelease(header, Qt::LeftButton, {}, over);
        QApplication::processEvents();

        EXPECT_EQ(state->find_workspace("wb")->panes.back().id, "pa1");
        EXPECT_EQ(pid_of("pa1"), before) << "same shell process";
        EXPECT_EQ(::kill(before, 0), 0) << "still running";
        shells.kill_all();
        state->set_shell_host(nullptr);
    }
    qputenv("HOME", saved_home);
}

}  // namespace
}  // namespace korvid::testing
