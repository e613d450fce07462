// The in-window drag controller and the drag previews.

#include <gtest/gtest.h>

#include "common/window_pointer.h"
#include "parts_fixture.h"
#include "ui/parts/controls.h"
#include "ui/parts/drag.h"

namespace korvid {
namespace {

using testing::ShownWindow;

// Drop and move handlers are registered per payload type. This separate type is what keeps a
// divider drag from matching the handlers for PaneDrag.
struct DividerDrag {
    std::string workspace_id;
};

// A pane title (source, also clickable), two panes taking pane drags, a split container
// taking divider drags, and an empty area.
struct DragScene {
    DragScene() : win(Theme::make_dark(), {600, 300}) {
        title = button(
            "pane-title", "Terminal 1", false, win.theme, [this] { ++title_clicks; }, win.window.get());
        title->move(10, 10);
        // The source takes two functions: one makes the payload, reading `color` at the time it is
        // called, and the other builds the preview from that payload.
        set_drag_source<PaneDrag>(
            title,
            [this] {
                return PaneDrag{"p1", "Terminal 1", color};
            },
            [](const PaneDrag& d) -> QWidget* { return new_drag_ghost(d); });
        pane_a = new QWidget(win.window.get());
        pane_a->setGeometry(10, 100, 150, 150);
        pane_b = new QWidget(win.window.get());
        pane_b->setGeometry(200, 100, 150, 150);
        // This child has no handler of its own. It covers part of the pane, so a pointer over it
        // makes the search for a target climb to the parent.
        inner = new QWidget(pane_b);
        inner->setGeometry(10, 10, 50, 50);
        set_drop_handler<PaneDrag>(pane_a, [this](const PaneDrag& d) { drops.push_back("a:" + d.pane_id); });
        set_drop_handler<PaneDrag>(pane_b, [this](const PaneDrag& d) { drops.push_back("b:" + d.pane_id); });
        split = new QWidget(win.window.get());
        split->setGeometry(400, 100, 180, 150);
        set_drop_handler<DividerDrag>(split, [this](const DividerDrag&) { drops.push_back("split"); });
        win.show();
    }
    // Moves with the button held go to the pressed widget, as under a real pointer grab.
    void press() { QTest::mousePress(title, Qt::LeftButton, {}, {5, 5}); }
    // The target point goes through global coordinates into the title's own, because the event is
    // delivered to the title wherever the pointer is.
    void move_to(QWidget* over, QPoint at) {
        QTest::mouseMove(title, title->mapFromGlobal(over->mapToGlobal(at)));
    }
    void release_over(QWidget* over, QPoint at) {
        QTest::mouseRelease(title, Qt::LeftButton, {}, title->mapFromGlobal(over->mapToGlobal(at)));
    }

    ShownWindow win;
    Button* title;
    QWidget *pane_a, *pane_b, *inner, *split;
    Hsla color{0.5f, 0.8f, 0.5f, 1};
    int title_clicks = 0;
    std::vector<std::string> drops;
};

// Follows one drag through its whole course: press, a move too small to count, the start over one
// pane, a change to another pane, and the drop.
TEST(Drag, PressMoveReleaseShowsTheGhostAndDrops) {
    DragScene s;
    s.press();
    EXPECT_FALSE(drag_in_progress());
    // The press was at (5, 5) in a title placed at (10, 10), which is (15, 15) in the window. This
    // move ends only 3 + 1 = 4 pixels away.
    s.move_to(s.win.window.get(), {12, 14});  // below the start distance
    EXPECT_FALSE(drag_in_progress());
    s.move_to(s.pane_a, {40, 40});
    ASSERT_TRUE(drag_in_progress());
    auto* ghost = qobject_cast<DragGhost*>(drag_ghost());
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isVisible());
    EXPECT_EQ(ghost->name(), "Terminal 1");
    EXPECT_EQ(ghost->parentWidget(), s.win.window.get());
    EXPECT_TRUE(drag_over(s.pane_a));
    // The preview follows the pointer and keeps the colour of the start.
    s.color = Hsla{0.1f, 0.5f, 0.5f, 1};
    s.move_to(s.inner, {5, 5});
    EXPECT_EQ(ghost->color(), (Hsla{0.5f, 0.8f, 0.5f, 1}));
    EXPECT_FALSE(drag_over(s.pane_a));
    EXPECT_TRUE(drag_over(s.pane_b));  // the nearest target above the widget under the pointer
    s.release_over(s.inner, {5, 5});
    // Exactly one drop is expected, with the payload's pane id: passing over the first pane leaves
    // no entry.
    EXPECT_EQ(s.drops, std::vector<std::string>{"b:p1"});
    EXPECT_FALSE(drag_in_progress());
    EXPECT_EQ(drag_ghost(), nullptr);
    EXPECT_EQ(s.title_clicks, 0);  // a drag is no click
}

// A release that finds no fitting target must clean up as a drop does: no drag, no ghost, and no
// click on the title that was pressed.
TEST(Drag, ReleaseOutsideAnyTargetOrOnAnotherTypeCancels) {
    struct Case {
        const char* name;
        std::function<QWidget*(DragScene&)> where;
    };
    const Case cases[] = {
        {"empty area", [](DragScene& s) { return s.win.window.get(); }},
        {"target of another type", [](DragScene& s) { return s.split; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DragScene s;
        s.press();
        QWidget* where = c.where(s);
        // The first point lies above the panes, which begin at y = 100. The second is inside the
        // split container.
        const QPoint at = where == s.win.window.get() ? QPoint(300, 40) : QPoint(20, 20);
        s.move_to(where, at);
        ASSERT_TRUE(drag_in_progress());
        // Over the split container this is the real check: a target of another payload type must
        // not report itself as hovered.
        EXPECT_FALSE(drag_over(s.split));
        s.release_over(where, at);
        EXPECT_TRUE(s.drops.empty());
        EXPECT_FALSE(drag_in_progress());
        EXPECT_EQ(drag_ghost(), nullptr);
        EXPECT_EQ(s.title_clicks, 0);
    }
}

TEST(Drag, EscapeCancels) {
    DragScene s;
    s.press();
    s.move_to(s.pane_a, {40, 40});
    ASSERT_TRUE(drag_in_progress());
    // The key goes to the window and not to the title, so cancelling must not depend on which
    // widget started the drag.
    QTest::keyClick(s.win.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(drag_in_progress());
    // The button is still down when Escape ends the drag. The release that follows, over a valid
    // pane, must not drop anything.
    s.release_over(s.pane_a, {40, 40});
    EXPECT_TRUE(s.drops.empty());
}

// Covers a source that vanishes in mid-drag, for example when its pane is rebuilt. The drag state
// is shared by the whole window system of the program, so a stale drag would also block the next
// one.
TEST(Drag, ADragWhoseSourceGoesAwayEndsAndTheNextOneStarts) {
    using testing::WindowPointer;
    struct Case {
        const char* name;
        std::function<void(DragScene&)> lose_source;
    };
    const std::vector<Case> cases = {
        {"the source is deleted", [](DragScene& s) { delete s.title; }},
        {"the source is deleted later", [](DragScene& s) {
             s.title->hide();
             s.title->deleteLater();
             // deleteLater only queues the deletion. Sending the queued events here makes it
             // happen now, without a running event loop.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
        {"the source is hidden", [](DragScene& s) { s.title->hide(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragScene s;
        QWidget* top = s.win.window.get();
        // These helpers address the window instead of the title, because the title may no longer
        // exist for the later move and release.
        WindowPointer::press(s.title, {5, 5});
        WindowPointer::move(top, s.pane_a->geometry().center(), Qt::LeftButton);
        ASSERT_TRUE(drag_in_progress());
        c.lose_source(s);
        // The release goes wherever Qt sends it now: it ends the drag, and the ghost goes.
        WindowPointer::move(top, s.pane_b->geometry().center(), Qt::LeftButton);
        WindowPointer::release(top, s.pane_b->geometry().center());
        EXPECT_FALSE(drag_in_progress());
        // Deletions that are still queued are carried out first, so the ghost is really gone when
        // it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(drag_ghost(), nullptr);
        // A later drag from another source starts as usual.
        auto* other = new QWidget(top);
        other->setGeometry(10, 50, 60, 20);
        other->show();
        set_drag_source<PaneDrag>(
            other, [] { return PaneDrag{"p2", "Terminal 2", Hsla{}}; },
            [](const PaneDrag& d) -> QWidget* { return new_drag_ghost(d); });
        WindowPointer::press(other, {5, 5});
        WindowPointer::move(top, s.pane_a->geometry().center(), Qt::LeftButton);
        EXPECT_TRUE(drag_in_progress());
        WindowPointer::release(top, s.pane_a->geometry().center());
        EXPECT_FALSE(drag_in_progress());
        // Only the last entry is compared. The test leaves open whether the earlier release over
        // the other pane added one.
        EXPECT_EQ(s.drops.back(), "a:p2");
    }
}

// Press and release at the same point never reach the start distance, so a drag source keeps
// working as a button.
TEST(Drag, AClickWithoutMovingStaysAClick) {
    DragScene s;
    QTest::mouseClick(s.title, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(s.title_clicks, 1);
    EXPECT_FALSE(drag_in_progress());
}

TEST(Drag, DividerDragMovesReportPositionAndBoundsAndShowNothing) {
    ShownWindow win(Theme::make_dark(), {500, 300});
    auto* container = new QWidget(win.window.get());
    container->setGeometry(20, 20, 400, 200);
    auto* divider = new QWidget(container);
    // The divider is 2 pixels wide and starts at 199, which centres it on x = 200 in a container
    // of 400.
    divider->setGeometry(199, 0, 2, 200);
    set_drag_source<DividerDrag>(
        divider, [] { return DividerDrag{"wa"}; },
        [](const DividerDrag&) -> QWidget* { return new_no_ghost(); });
    std::vector<double> ratios;
    // The position arrives relative to the container that has the handler, not to the divider
    // being dragged. Dividing by the width gives the split ratio: 120 / 400 = 0.3 and 300 / 400 =
    // 0.75.
    set_drag_move_handler<DividerDrag>(container, [&](const DividerDrag& d, QPointF pos, QRectF bounds) {
        EXPECT_EQ(d.workspace_id, "wa");
        EXPECT_EQ(bounds, QRectF(0, 0, 400, 200));
        ratios.push_back(pos.x() / bounds.width());
    });
    win.show();
    QTest::mousePress(divider, Qt::LeftButton, {}, {1, 100});
    QTest::mouseMove(divider, divider->mapFromGlobal(container->mapToGlobal(QPoint(120, 100))));
    QTest::mouseMove(divider, divider->mapFromGlobal(container->mapToGlobal(QPoint(300, 100))));
    // Two moves give two reports, so the move that starts the drag is reported as well.
    ASSERT_EQ(ratios.size(), 2u);
    EXPECT_DOUBLE_EQ(ratios[0], 0.3);
    EXPECT_DOUBLE_EQ(ratios[1], 0.75);
    // The drag still has a preview widget, but one of size zero, so nothing is drawn.
    auto* ghost = qobject_cast<NoGhost*>(drag_ghost());
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->size(), QSize(0, 0));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, {100, 100});
    EXPECT_FALSE(drag_in_progress());
}

TEST(DragGhost, LooksLikeAChipOfThePaneColour) {
    ShownWindow win;
    const Hsla rose = win.theme.rose;
    auto* ghost = new_drag_ghost(PaneDrag{"p", "build server", rose});
    // No drag is running here, so the test gives the ghost its parent itself; the window then owns
    // it.
    ghost->setParent(win.window.get());
    win.show();
    ghost->show();
    EXPECT_EQ(ghost->font().pixelSize(), 12);
    EXPECT_EQ(ghost->font().weight(), QFont::DemiBold);
    EXPECT_GT(ghost->width(), QFontMetrics(ghost->font()).horizontalAdvance("build server"));
    const QImage img = win.window->grab().toImage();
    // The sample is 3 pixels in from the left edge, beside the text. The whole window is grabbed,
    // so the chip's 0.92 alpha is seen blended with the window background.
    EXPECT_TRUE(testing::near(img.pixelColor(ghost->geometry().left() + 3, ghost->geometry().center().y()),
                              win.over_background(with_alpha_factor(rose, 0.92f))));
}

}  // namespace
}  // namespace korvid
