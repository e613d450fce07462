// The grid with live shells: the divider, open slots, dragging a pane onto
// another, and panes closing when their shell exits.
#include "fixture.h"
#include "shell/shell_input_watch.h"
#include "ui/parts/drag.h"

#include <QRegularExpression>
#include <QStyleHints>

using namespace korvid;
using namespace korvid::testing;

namespace {

class Grid : public PaneGridTest {};

std::vector<Pane> panes(int n) {
    std::vector<Pane> out;
    for (int i = 1; i <= n; ++i) out.push_back(make_pane("p" + std::to_string(i)));
    return out;
}

}  // namespace

TEST_F(Grid, DividerOfMainOnTheRightDragsAndStoresTheMainShare) {
    start({make_workspace("w1", panes(3), LayoutKind::MainRight, 0.6)});
    auto* grid = area_->grid();
    auto* divider = shown(QString("divider-w1"));
    ASSERT_TRUE(divider);
    const int W = grid->width();
    ASSERT_GT(W, 500);
    // Ratio 0.4 (the main pane's share is 0.6, right of the divider).
    EXPECT_EQ(divider->x(), qRound(0.4 * W) - 4);
    EXPECT_EQ(divider->width(), 8);
    EXPECT_EQ(divider->height(), grid->height());

    const QPoint start = divider->rect().center();
    QTest::mousePress(divider, Qt::LeftButton, {}, start);
    // Through the drag controller: past the start distance the drag runs, with no ghost to see.
    for (double f : {0.38, 0.35, 0.3}) {
        QTest::mouseMove(divider, divider->mapFrom(grid, QPoint(qRound(f * W), grid->height() / 2)));
        EXPECT_TRUE(drag_in_progress());
    }
    ASSERT_TRUE(ws("w1").split);
    EXPECT_NEAR(*ws("w1").split, 0.7, 0.002);
    // Past the edges and out of the window: clamped.
    QTest::mouseMove(divider, divider->mapFrom(grid, QPoint(-400, 10)));
    EXPECT_NEAR(*ws("w1").split, 0.8, 1e-6);
    QTest::mouseMove(divider, divider->mapFrom(grid, QPoint(W + 900, 10)));
    EXPECT_NEAR(*ws("w1").split, 0.2, 1e-6);
    QTest::mouseMove(divider, divider->mapFrom(grid, QPoint(qRound(0.3 * W), 10)));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, divider->mapFrom(grid, QPoint(qRound(0.3 * W), 10)));
    settle();
    EXPECT_FALSE(drag_in_progress());
    EXPECT_NEAR(*ws("w1").split, 0.7, 0.002);
    // The divider follows at the next render; the split still holds after the release.
    EXPECT_NEAR(divider->x() + 4, 0.3 * W, 1.5);
    // Saved after the debounce.
    // (the share is reckoned in single precision, as the tree keeps it)
    const QRegularExpression saved("\"split\": 0\\.(7|6999)");
    ASSERT_TRUE(wait_until([&] { return saved.match(store_text()).hasMatch(); }, 3000))
        << store_text().toStdString();
}

TEST_F(Grid, DoubleAndTripleClicksOnTheDividerResetTheSplit) {
    start({make_workspace("w1", panes(2), LayoutKind::Columns, 0.3)});
    auto* divider = shown(QString("divider-w1"));
    ASSERT_TRUE(divider);
    // One click does nothing.
    QTest::mouseClick(divider, Qt::LeftButton);
    settle();
    EXPECT_EQ(ws("w1").split, 0.3);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    // A double click as Qt delivers it: press, release, double-click, release.
    QTest::mousePress(divider, Qt::LeftButton);
    QTest::mouseRelease(divider, Qt::LeftButton);
    QTest::mouseDClick(divider, Qt::LeftButton);
    QTest::mouseRelease(divider, Qt::LeftButton);
    settle();
    EXPECT_EQ(ws("w1").split, std::nullopt);

    state_->set_split("w1", 0.65);
    settle();
    divider = shown(QString("divider-w1"));
    // A triple click: the third press comes as a plain press, counted by hand.
    QTest::mouseClick(divider, Qt::LeftButton);
    QTest::mouseDClick(divider, Qt::LeftButton);
    QTest::mouseRelease(divider, Qt::LeftButton);
    EXPECT_EQ(ws("w1").split, std::nullopt);
    state_->set_split("w1", 0.65);  // only the third click may clear it now
    settle();
    QTest::mouseClick(divider, Qt::LeftButton);
    settle();
    EXPECT_EQ(ws("w1").split, std::nullopt);
}

TEST_F(Grid, NoDividerWithoutAResizableRoot) {
    start({make_workspace("w1", panes(4), LayoutKind::Grid)});
    EXPECT_FALSE(is_shown("divider-w1"));
    // Grid 4: four panes, 1 px gaps in the line colour.
    auto* grid = area_->grid();
    auto* a = shown(element_id("pane", 0));
    auto* b = shown(element_id("pane", 1));
    auto* c = shown(element_id("pane", 2));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b->x(), a->geometry().right() + 2);
    EXPECT_EQ(c->y(), a->geometry().bottom() + 2);
    const QImage img = grid->grab().toImage();
    EXPECT_EQ(img.pixelColor(a->geometry().right() + 1, 10), to_qcolor(grid->line_color()));
}

TEST_F(Grid, QuartersWithOnePaneOffersThreeOpenSlotsAndTheNewPaneFillsTheTopRight) {
    start({make_workspace("w1", panes(1), LayoutKind::Quarters)});
    auto* grid = area_->grid();
    for (int k = 1; k <= 3; ++k) ASSERT_TRUE(shown(element_id("open-slot", k)));
    EXPECT_FALSE(find(element_id("open-slot", 4)));
    auto* slot3 = find(element_id("open-slot", 3));
    EXPECT_GT(slot3->x(), grid->width() / 2);
    EXPECT_GT(slot3->y(), grid->height() / 2);
    click(slot3);
    ASSERT_EQ(ws("w1").panes.size(), 2u);
    settle();
    auto* second = shown(element_id("pane", 1));
    ASSERT_TRUE(second);
    EXPECT_GT(second->x(), grid->width() / 2);
    EXPECT_EQ(second->y(), 0);
    EXPECT_FALSE(find(element_id("open-slot", 3)));
    EXPECT_TRUE(shown(element_id("open-slot", 2)));
}

TEST_F(Grid, DraggingAHeaderOntoAnotherPaneSwapsThem) {
    start({make_workspace("w1", panes(3), LayoutKind::MainLeft, 0.55)});
    const pid_t pid1 = pid_of("p1"), pid3 = pid_of("p3");
    ASSERT_GT(pid1, 0);
    auto* header = shown(element_id("pane-header", 0));
    auto* target = shown(element_id("pane", 2));
    ASSERT_TRUE(header && target);
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(ws("w1").active_pane_id, "p1");  // the press activated the dragged pane
    QTest::mouseMove(header, QPoint(90, 30));
    ASSERT_TRUE(drag_in_progress());
    auto* ghost = qobject_cast<DragGhost*>(drag_ghost());
    ASSERT_TRUE(ghost);
    EXPECT_TRUE(ghost->isVisible());
    EXPECT_EQ(ghost->name(), "Terminal 1");
    const QPoint over = header->mapFrom(window_.get(), target->mapTo(window_.get(), target->rect().center()));
    QTest::mouseMove(header, over);
    auto* target_pane = qobject_cast<PaneWidget*>(target);
    EXPECT_EQ(target_pane->border_color(), theme_.accent);  // the drop target shows it
    QTest::mouseRelease(header, Qt::LeftButton, {}, over);
    settle();
    const auto& w = ws("w1");
    ASSERT_EQ(w.panes.size(), 3u);
    EXPECT_EQ(w.panes[0].id, "p3");
    EXPECT_EQ(w.panes[2].id, "p1");
    EXPECT_EQ(w.active_pane_id, "p1");
    EXPECT_EQ(w.split, 0.55);
    EXPECT_EQ(pid_of("p1"), pid1);
    EXPECT_EQ(pid_of("p3"), pid3);
    // The widgets followed their panes: p1's terminal now sits in the last slot.
    EXPECT_EQ(area_->pane_widget("p1")->objectName(), element_id("pane", 2));
    EXPECT_TRUE(area_->pane_widget("p1")->isAncestorOf(view_of("p1")));
}

TEST_F(Grid, DroppingAPaneOnItselfOrOutsideChangesNothing) {
    start({make_workspace("w1", panes(2), LayoutKind::Columns)});
    const auto before = ws("w1");
    auto* header = shown(element_id("pane-header", 0));
    auto* own = shown(element_id("pane", 0));
    // On itself.
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(header, QPoint(80, 40));
    QTest::mouseMove(header, header->mapFrom(own, own->rect().center()));
    EXPECT_EQ(qobject_cast<PaneWidget*>(own)->border_color(), theme_.accent);
    QTest::mouseRelease(header, Qt::LeftButton, {}, header->mapFrom(own, own->rect().center()));
    settle();
    EXPECT_EQ(ws("w1"), before);
    // Outside the window.
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(header, QPoint(80, 40));
    QTest::mouseMove(header, QPoint(-300, -300));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(-300, -300));
    settle();
    EXPECT_FALSE(drag_in_progress());
    EXPECT_EQ(ws("w1"), before);
}

TEST_F(Grid, AnExitedShellClosesItsPaneWhenItIsShown) {
    start({make_workspace("w1", panes(2), LayoutKind::Columns), make_workspace("w2", {make_pane("q1")})});
    // Visible: `exit` typed at the prompt closes the pane.
    ASSERT_TRUE(view_of("p2"));
    ASSERT_TRUE(wait_until([&] { return view_of("p2")->has_own_output(); }, kShellWaitMs));
    QTest::keyClicks(view_of("p2"), "exit");
    QTest::keyClick(view_of("p2"), Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] { return ws("w1").panes.size() == 1; }, kShellWaitMs));
    settle();
    EXPECT_FALSE(find(element_id("pane", 1)));
    // Hidden: w2's shell exits while w1 is shown (`exit` was typed into it); its pane
    // stays until w2 is shown.
    TerminalView* hidden = view_of("q1");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isVisible());
    const pid_t pid = pid_of("q1");
    ASSERT_TRUE(wait_until([&] { return hidden->has_own_output(); }, kShellWaitMs));
    QTest::keyClicks(hidden, "exit");
    QTest::keyClick(hidden, Qt::Key_Return);
    ASSERT_TRUE(wait_until(
        [&] {
            return !QFileInfo::exists(QString("/proc/%1/cmdline").arg(pid)) ||
                   QFile(QString("/proc/%1/cmdline").arg(pid)).size() == 0;
        },
        kShellWaitMs));
    korvid::testing::spin(300);
    EXPECT_EQ(ws("w2").panes.size(), 1u);
    state_->select_workspace("w2");
    ASSERT_TRUE(wait_until([&] { return ws("w2").panes.empty(); }, kShellWaitMs));
    settle();
    EXPECT_TRUE(shown(QString("empty-state")));
}
