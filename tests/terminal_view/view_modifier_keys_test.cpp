// Modifier keys pressed anywhere in a window reach the views of that window that the
// pointer rests over, and no other view, however many views and windows there are.

#include <gtest/gtest.h>

#include <QTest>

#include "capture_fixture.h"

using korvid::testing::CaptureView;

TEST(TerminalViewModifierKeys, CtrlReachesTheViewsOfItsOwnWindowOnly) {
    CaptureView first, second;
    for (CaptureView* cv : {&first, &second}) {
        cv->feed("go to https://example.org/page now");
        cv->move(cv->cell_center(10, 0));
    }
    {
        // A view that came and went leaves nothing behind that a later key reaches.
        CaptureView gone;
        gone.move(gone.cell_center(3, 0));
    }
    CaptureView resting_elsewhere;  // its pointer never came over it
    resting_elsewhere.feed("https://example.org/other");

    first.other()->setFocus();
    QTest::keyPress(first.other(), Qt::Key_Control);
    EXPECT_TRUE(first.view().hovered_link);
    EXPECT_FALSE(second.view().hovered_link) << "Ctrl in another window";
    EXPECT_FALSE(resting_elsewhere.view().hovered_link);

    second.move(second.cell_center(11, 0));
    second.other()->setFocus();
    QTest::keyPress(second.other(), Qt::Key_Control);
    EXPECT_TRUE(second.view().hovered_link);
    QTest::keyRelease(second.other(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(second.view().hovered_link);
    EXPECT_TRUE(first.view().hovered_link) << "a release in another window leaves this one alone";

    QTest::keyRelease(first.other(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(first.view().hovered_link);
}
