// The pane grid's drags driven as a person drives them: real pointer events
// from the X server (xdotool under Xvfb) on a window of the xcb platform.
// Skipped (exit code 77) without a display or without xdotool.
#include <QProcess>
#include <QStandardPaths>

#include "fixture.h"
#include "ui/parts/drag.h"

using namespace korvid;
using namespace korvid::testing;

namespace {

class X11Drag : public PaneGridTest {
protected:
    // Runs xdotool and keeps the event loop turning while it works.
    void xdo(const QStringList& args) {
        QProcess p;
        p.start("xdotool", args);
        ASSERT_TRUE(p.waitForStarted());
        // waitForFinished is false once the process has ended, and the event loop may have
        // seen it end: test the state, or the loop never ends.
        while (p.state() != QProcess::NotRunning && !p.waitForFinished(10)) QCoreApplication::processEvents();
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }
    void move_to(QPoint global) {
        xdo({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
    }
    QPoint global_of(QWidget* w, QPoint local) { return w->mapToGlobal(local); }
};

}  // namespace

TEST_F(X11Drag, DividerAndHeaderDragsWithRealPointerEvents) {
    start({make_workspace("w1", {make_pane("p1"), make_pane("p2"), make_pane("p3")}, LayoutKind::MainLeft)});
    window_->move(300, 60);  // room on the left to leave the window
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    auto* grid = area_->grid();
    auto* divider = shown(QString("divider-w1"));
    ASSERT_TRUE(divider);

    // The divider: press on it, move to 35 % of the width, release.
    const int y = grid->height() / 2;
    move_to(global_of(divider, divider->rect().center()));
    xdo({"mousedown", "1"});
    for (double f : {0.58, 0.5, 0.42, 0.35}) move_to(global_of(grid, QPoint(qRound(f * grid->width()), y)));
    ASSERT_TRUE(ws("w1").split);
    EXPECT_NEAR(*ws("w1").split, 0.35, 0.01);
    // Out of the window to the left: 0.2.
    move_to(QPoint(window_->mapToGlobal(QPoint(0, 0)).x() - 100, global_of(grid, QPoint(0, y)).y()));
    EXPECT_NEAR(*ws("w1").split, 0.2, 1e-6);
    move_to(global_of(grid, QPoint(qRound(0.35 * grid->width()), y)));
    xdo({"mouseup", "1"});
    EXPECT_FALSE(drag_in_progress());
    EXPECT_NEAR(*ws("w1").split, 0.35, 0.01);

    // A double click on the divider resets it.
    divider = shown(QString("divider-w1"));
    move_to(global_of(divider, divider->rect().center()));
    xdo({"click", "--repeat", "2", "--delay", "60", "1"});
    EXPECT_EQ(ws("w1").split, std::nullopt);

    // The first pane's header onto the third pane: swapped.
    auto* header = shown(element_id("pane-header", 0));
    auto* third = shown(element_id("pane", 2));
    move_to(global_of(header, QPoint(80, header->height() / 2)));
    xdo({"mousedown", "1"});
    move_to(global_of(header, QPoint(120, header->height() / 2 + 30)));
    EXPECT_TRUE(drag_in_progress());
    EXPECT_TRUE(drag_ghost() && drag_ghost()->isVisible());
    move_to(global_of(third, third->rect().center()));
    xdo({"mouseup", "1"});
    const auto& w = ws("w1");
    ASSERT_EQ(w.panes.size(), 3u);
    EXPECT_EQ(w.panes[0].id, "p3");
    EXPECT_EQ(w.panes[2].id, "p1");
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        std::printf("no X display or no xdotool: skipped\n");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
