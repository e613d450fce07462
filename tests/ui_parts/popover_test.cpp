// The popover panel and the backdrop.

#include <gtest/gtest.h>

#include <QMouseEvent>

#include "parts_fixture.h"
#include "state/state_fixture.h"
#include "ui/glue/glue.h"
#include "ui/parts/controls.h"
#include "ui/parts/element_id.h"
#include "ui/parts/popover.h"

namespace korvid {
namespace {

using testing::ShownWindow;
using testing::StateUnderTest;

// Counts the presses that reach it, as the pane or row under the pointer would.
struct Content : QWidget {
    using QWidget::QWidget;
    int presses = 0;
    // A plain QWidget ignores a press, and Qt then offers it to the parent. Accepting it ends the
    // press here.
    void mousePressEvent(QMouseEvent* e) override {
        ++presses;
        e->accept();
    }
};

// A window with content, the workspace menu's dots toggle, the layout button, and the
// open workspace menu of "wa" on a panel with one row.
struct MenuScene {
    MenuScene() {
        content = new Content(win.window.get());
        content->setGeometry(0, 0, 400, 300);
        QPointer<AppState> s(t.state.get());
        dots = icon_button(
            element_id("ws-dots", 0), Icon::Dots, "", 22, 14, win.theme, [s] { on_ws_dots_click(*s, "wa"); },
            content);
        dots->move(10, 10);
        // Ties the button to the popover it toggles. The backdrop tests rest on these marks: a
        // press on the open popover's own toggle is left to the click, while one on another
        // popover's toggle closes the open one first.
        mark_popover_toggle(dots, Popover::WorkspaceMenu("wa"));
        layout_button = icon_button(
            "layout-button", Icon::SquaresFour, "Arrange terminals", 28, 16, win.theme,
            [s] { on_layout_button_click(*s); }, content);
        layout_button->move(300, 10);
        mark_popover_toggle(layout_button, Popover::LayoutPicker());
        panel = popover_panel(win.theme, content);
        row = menu_row("m-rename", "Rename", win.theme, false, [s] { start_workspace_rename(*s, "wa"); });
        panel->column()->addWidget(row);
        win.show();
        // The offset counts from the top-left corner of the dots: (10, 10) plus (0, 26) puts the
        // panel at (10, 36), 200 wide.
        panel->place(dots, QPoint(0, 26), 200);
        t.state->open_popover(Popover::WorkspaceMenu("wa"));
        backdrop(*t.state, win.window.get());
        QApplication::processEvents();
    }
    // Asks the state, whatever the panel shows. Another popover counts as not open, just as none
    // does.
    bool menu_open() const { return t.state->popover == Popover::WorkspaceMenu("wa"); }

    // Declared before win and so destroyed after it: the buttons and the row go first, and their
    // click handlers dereference this state.
    StateUnderTest t;
    ShownWindow win;
    Content* content;
    IconButton* dots;
    IconButton* layout_button;
    PopoverPanel* panel;
    MenuRow* row;
};

TEST(PopoverPanel, IsAChildOfTheWindowPlacedFromItsAnchorAndKeptInside) {
    ShownWindow win;
    auto* deep = new QWidget(win.window.get());
    deep->setGeometry(50, 60, 100, 100);
    auto* anchor = new QWidget(deep);
    anchor->setGeometry(10, 20, 22, 22);
    auto* panel = popover_panel(win.theme, anchor);
    panel->column()->addWidget(menu_row("m-rename", "Rename", win.theme, false, {}));
    win.show();
    EXPECT_EQ(panel->parentWidget(), win.window.get());  // no row or pane clips it
    // The anchor's corner is taken in window coordinates through its parents: (50, 60) plus (10,
    // 20) is (60, 80), and the offset lowers the panel to (60, 106).
    panel->place(anchor, QPoint(0, 26), 180);
    EXPECT_EQ(panel->pos(), QPoint(60, 80 + 26));
    EXPECT_EQ(panel->width(), 180);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->font().pixelSize(), 13);
    // Near the right edge it moves left to stay inside.
    anchor->move(90, 20);
    panel->place(anchor, QPoint(0, 26), 180);
    EXPECT_LE(panel->geometry().right(), win.window->width() - 1);
}

TEST(PopoverPanel, ClosesWhenItsAnchorIsHiddenOrGone) {
    struct Case {
        const char* name;
        // Gets the anchor and its parent, since a panel can lose its anchor through either.
        std::function<void(QWidget* anchor, QWidget* around)> act;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"the anchor hidden", [](QWidget* a, QWidget*) { a->hide(); }, true},
        {"a parent of the anchor hidden", [](QWidget*, QWidget* around) { around->hide(); }, true},
        {"the anchor deleted", [](QWidget* a, QWidget*) { delete a; }, true},
        {"the anchor deleted later",
         [](QWidget* a, QWidget*) {
             // deleteLater only posts an event. Sending the posted DeferredDelete events by hand
             // destroys the anchor now, without a return to the event loop.
             a->deleteLater();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         true},
        {"the anchor moved", [](QWidget* a, QWidget*) { a->move(30, 30); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a window of its own, because the actions hide or destroy the widgets they
        // are given.
        ShownWindow win;
        auto* around = new QWidget(win.window.get());
        around->setGeometry(20, 20, 200, 100);
        auto* anchor = new QWidget(around);
        anchor->setGeometry(10, 10, 22, 22);
        auto* panel = popover_panel(win.theme, anchor);
        panel->column()->addWidget(menu_row("m-rename", "Rename", win.theme, false, {}));
        int lost = 0;
        // A count, not a flag, so that a loss reported twice fails as well.
        panel->set_on_anchor_lost([&] { ++lost; });
        win.show();
        panel->place(anchor, QPoint(0, 26), 180);
        // Without a visible panel at the start, the check for closing would pass for the wrong
        // reason.
        ASSERT_TRUE(panel->isVisible());
        c.act(anchor, around);
        // No events are processed after the action, so the panel must have closed, and called
        // back, before the action returned.
        EXPECT_EQ(panel->isVisible(), !c.closes);
        EXPECT_EQ(lost, c.closes ? 1 : 0);
    }
}

TEST(PopoverPanel, BackgroundBorderAndItBlocksTheMouse) {
    ShownWindow win;
    auto* under = new Content(win.window.get());
    under->setGeometry(0, 0, 400, 300);
    auto* panel = popover_panel(win.theme, under);
    panel->column()->addWidget(menu_row("m-rename", "Rename", win.theme, false, {}));
    win.show();
    // Here the anchor is also the widget beneath. It sits at (0, 0), so the offset alone places
    // the panel, at (40, 40).
    panel->place(under, QPoint(40, 40), 200);
    const QImage img = win.window->grab().toImage();
    // Two pixels above the bottom edge the panel's own fill should show: the background moved 7%
    // towards the text colour.
    EXPECT_TRUE(testing::near(img.pixelColor(panel->geometry().center().x(), panel->geometry().bottom() - 2),
                              qcolor(mix_colors(win.theme.background, win.theme.text, 0.07f))));
    // The expected colour is the border blended over the window's background, not over the panel's
    // slightly different fill. The tolerance is 8 here instead of the usual 3.
    EXPECT_TRUE(testing::near(img.pixelColor(panel->geometry().center().x(), panel->geometry().top()),
                              win.over_background(win.theme.border_strong), 8));
    QTest::mousePress(panel, Qt::LeftButton, {}, {2, 2});
    EXPECT_EQ(under->presses, 0);
}

TEST(Backdrop, LeftPressOutsideClosesAndStillReachesTheWidgetBeneath) {
    MenuScene s;
    QTest::mousePress(s.content, Qt::LeftButton, {}, {200, 200});
    // Checked before the release: the press alone closes the popover.
    EXPECT_FALSE(s.t.state->popover);
    EXPECT_TRUE(s.t.notified());
    EXPECT_EQ(s.content->presses, 1);  // not consumed
    QTest::mouseRelease(s.content, Qt::LeftButton, {}, {200, 200});
}

TEST(Backdrop, RightPressOrPressOnThePanelLeavesItOpen) {
    MenuScene s;
    // The same point as in the test above, with the other button: only the button makes the
    // difference.
    QTest::mousePress(s.content, Qt::RightButton, {}, {200, 200});
    QTest::mouseRelease(s.content, Qt::RightButton, {}, {200, 200});
    EXPECT_TRUE(s.menu_open());
    QTest::mousePress(s.panel, Qt::LeftButton, {}, {2, 2});  // between the rows
    QTest::mouseRelease(s.panel, Qt::LeftButton, {}, {2, 2});
    EXPECT_TRUE(s.menu_open());
    // A row's own click works and the backdrop does not close the menu on its press.
    QTest::mousePress(s.row, Qt::LeftButton);
    // The row acts on the release, so the menu has to survive the press for the click to be
    // completed.
    EXPECT_TRUE(s.menu_open());
    QTest::mouseRelease(s.row, Qt::LeftButton);
    // The row's handler starts the rename, so this edit target shows that the click got through.
    EXPECT_EQ(s.t.state->editing, EditTarget::RenameWorkspace("wa"));
}

TEST(Backdrop, TheOpenPopoversOwnToggleClosesItInOneClick) {
    MenuScene s;
    // If this press closed the menu, the click that follows would find it closed and open it
    // again.
    QTest::mousePress(s.dots, Qt::LeftButton);
    EXPECT_TRUE(s.menu_open());  // the press is the toggle's
    QTest::mouseRelease(s.dots, Qt::LeftButton);
    EXPECT_FALSE(s.t.state->popover);  // one click closed it, nothing reopened it
}

TEST(Backdrop, AnotherPopoversToggleClosesThroughTheBackdropThenOpensItsOwn) {
    MenuScene s;
    // For the open workspace menu this is a press outside, so it closes at once. The button's own
    // click comes with the release and finds no popover open.
    QTest::mousePress(s.layout_button, Qt::LeftButton);
    EXPECT_FALSE(s.t.state->popover);
    QTest::mouseRelease(s.layout_button, Qt::LeftButton);
    EXPECT_EQ(s.t.state->popover, Popover::LayoutPicker());
}

TEST(Backdrop, PaneEditorClosesWithAFocusRequestRenameStays) {
    MenuScene s;
    AppState& st = *s.t.state;
    // The scene starts with the workspace menu open; closing it leaves the edit as the only thing
    // the press can end.
    st.close_popover();
    st.begin_edit(EditTarget::EditPane("pa1"));
    // Cleared after begin_edit, so a request found below comes from the click and not from the
    // setup.
    st.focus_request.reset();
    QTest::mousePress(s.content, Qt::LeftButton, {}, {200, 200});
    QTest::mouseRelease(s.content, Qt::LeftButton, {}, {200, 200});
    EXPECT_FALSE(st.editing);
    EXPECT_EQ(st.focus_request, std::optional<std::string>("pa2"));  // the active pane of main's wa

    st.begin_edit(EditTarget::RenameWorkspace("wb"));
    st.focus_request.reset();
    QTest::mousePress(s.content, Qt::LeftButton, {}, {150, 150});
    QTest::mouseRelease(s.content, Qt::LeftButton, {}, {150, 150});
    // Unlike the pane editor, a rename outlasts a press outside, and since nothing was closed no
    // focus is asked for.
    EXPECT_EQ(st.editing, EditTarget::RenameWorkspace("wb"));
    EXPECT_FALSE(st.focus_request);
}

TEST(Backdrop, PressesInAnotherWindowAreNotSeen) {
    MenuScene s;
    // A second top-level window of the same application. The backdrop was made for the scene's
    // window and must react to presses in that one only.
    ShownWindow other;
    auto* c = new Content(other.window.get());
    c->resize(100, 100);
    other.show();
    QTest::mousePress(c, Qt::LeftButton);
    QTest::mouseRelease(c, Qt::LeftButton);
    EXPECT_TRUE(s.menu_open());
}

TEST(Backdrop, GoneWithItsWindowOrWhenDeleted) {
    MenuScene s;
    // The backdrop is found among the window's children, so Qt deletes it together with the
    // window.
    auto* b = s.win.window->findChild<Backdrop*>();
    ASSERT_NE(b, nullptr);
    delete b;
    // The same press closed the menu while the backdrop existed. Now it must change nothing, so no
    // part of the backdrop may go on reacting after its deletion.
    QTest::mousePress(s.content, Qt::LeftButton, {}, {200, 200});
    QTest::mouseRelease(s.content, Qt::LeftButton, {}, {200, 200});
    EXPECT_TRUE(s.menu_open());
}

}  // namespace
}  // namespace korvid
