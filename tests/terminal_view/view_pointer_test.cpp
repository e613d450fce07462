// The pointer over a terminal view: selections, mouse reports, links, the wheel
// and the context menu.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStyleHints>

#include "capture_fixture.h"
#include "common/test_util.h"
#include "terminal-view/widgets/context_menu.h"
#include "terminal-view/widgets/find_bar.h"

using namespace korvid;
using korvid::testing::CaptureView;
using korvid::testing::UrlCatcher;

namespace {

// A quarter of the platform's double-click interval, so 400 ms gives 100. The three gaps of a
// quadruple click then add up to less than one interval. The floor of 1 keeps the gap above zero
// when the interval is tiny.
int quick() {
    return std::max(1, QGuiApplication::styleHints()->mouseDoubleClickInterval() / 4);
}

}  // namespace

// Positions are built from the live layout, its origin plus multiples of the cell size, so the
// test holds for whatever font and padding the view has.
TEST(TerminalViewPointer, PixelToCellClampsAndPicksTheSide) {
    CaptureView cv;
    const GridLayout g = cv.view().layout()->get();
    const double cw = g.cell_size.width(), ch = g.cell_size.height();
    const uint32_t cols = cv.view().terminal().term()->emulator.columns();
    const uint32_t rows = cv.view().terminal().term()->emulator.screen_lines();
    struct Case {
        QPointF at;
        CellHit expected;
    };
    // Points are {line, column}, the reverse of the cell_center(column, row) order. With x at 2.6
    // cells the hit is column 2, right half; at 2.4 it is the same column, left half. Positions
    // outside the grid land on the nearest corner cell with the side that faces outwards, so a
    // drag past the edge still takes in the whole last cell.
    const Case cases[] = {
        {g.origin + QPointF(0.1, 0.1), {{0, 0}, vt::Side::Left}},
        {g.origin + QPointF(2 * cw + cw * 0.6, ch * 1.5), {{1, 2}, vt::Side::Right}},
        {g.origin + QPointF(2 * cw + cw * 0.4, ch * 1.5), {{1, 2}, vt::Side::Left}},
        {QPointF(-50, -50), {{0, 0}, vt::Side::Left}},
        {g.origin + QPointF(cw * (cols + 5), ch * (rows + 5)),
         {{int32_t(rows) - 1, cols - 1}, vt::Side::Right}},
    };
    for (const auto& c : cases) {
        const CellHit hit = cv.view().pixel_to_cell(c.at);
        EXPECT_EQ(hit.point, c.expected.point) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(hit.side, c.expected.side) << c.at.x() << "," << c.at.y();
    }
    // Scrolled back, the rows map to history lines.
    for (int i = 0; i < 60; ++i) cv.feed("x\r\n");
    // One pixel more than three lines, so rounding cannot leave the scroll at two. With an offset
    // of 3 the top row shows line -3, which is what the next check expects.
    cv.wheel_pixels(cv.cell_center(0, 0), ch * 3 + 1);
    EXPECT_EQ(cv.view().pixel_to_cell(cv.cell_center(4, 0)).point, (vt::Point{-3, 4}));
}

// Selection and clipboard are checked together: with copy on select the clipboard must hold the
// selected text, and with no selection it must keep its old content.
TEST(TerminalViewPointer, ClickCountChoosesTheSelection) {
    struct Case {
        int clicks;
        int gap_ms;  // between the presses
        std::optional<std::string> expected;
    };
    // 50 ms past the limit, so the second press counts as a new single click.
    const int slow = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50;
    const Case cases[] = {
        {1, 0, std::nullopt},               // a bare click leaves no selection
        {2, quick(), "world"},              // a word, bounded by the separators
        {3, quick(), "hello (world) foo"},  // the whole line
        {4, quick(), "hello (world) foo"},
        {2, slow, std::nullopt},  // too slow: two single clicks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.clicks) + " clicks " + std::to_string(c.gap_ms) + " ms apart");
        // A new view for each case, so neither a click count nor a selection carries over to the
        // next one.
        CaptureView cv;
        cv.feed("hello (world) foo\r\nnext line");
        // A marker text: if a case without a selection wrote even an empty string to the
        // clipboard, the comparison below would show it.
        QApplication::clipboard()->setText("untouched");
        cv.view().copy_on_select = true;
        // Column 8 is the "o" of "world", which spans columns 7 to 11 between the parentheses.
        const QPointF at = cv.cell_center(8, 0);
        // The gap belongs to the time before a press, so the first click gets a long one and the
        // case's own gap applies from the second on.
        for (int i = 0; i < c.clicks; ++i) cv.click(at, i == 0 ? 1000 : c.gap_ms);
        EXPECT_EQ(cv.selection(), c.expected);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.expected.value_or("untouched"))
            << "copy on select copies exactly the selection";
        EXPECT_FALSE(cv.view().selecting);
        EXPECT_EQ(cv.take(), "");
    }
}

// Qt delivers the second of two quick presses only as a double-click event; every
// press must still be a press, for reports and for the menu alike.
TEST(TerminalViewPointer, QuickPressesAreEachAPress) {
    struct Case {
        Qt::MouseButton button;
        int clicks;
        std::string pair;  // the press and release reports of one click
    };
    // Reports count cells from one, so cell (3, 1) appears as 4;2. The first number is the button,
    // 0 for left and 2 for right; a final M is a press and a final m a release.
    const Case cases[] = {
        {Qt::LeftButton, 2, "\x1b[<0;4;2M\x1b[<0;4;2m"},
        {Qt::LeftButton, 3, "\x1b[<0;4;2M\x1b[<0;4;2m"},
        {Qt::LeftButton, 4, "\x1b[<0;4;2M\x1b[<0;4;2m"},
        {Qt::RightButton, 2, "\x1b[<2;4;2M\x1b[<2;4;2m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.clicks) + (c.button == Qt::LeftButton ? " left" : " right") +
                     " clicks");
        CaptureView cv;
        // Mode 1000 turns on press and release reports, and 1006 chooses the SGR form that the
        // expected strings use.
        cv.feed("\x1b[?1000h\x1b[?1006h");
        for (int i = 0; i < c.clicks; ++i) cv.click(cv.cell_center(3, 1), i == 0 ? 1000 : quick(), c.button);
        std::string expected;
        // One full pair for each click: a swallowed double-click event would leave a release
        // without its press.
        for (int i = 0; i < c.clicks; ++i) expected += c.pair;
        EXPECT_EQ(cv.take(), expected);
    }

    // Without reporting, the second quick right press moves the open menu.
    CaptureView cv;
    const QPointF first = cv.cell_center(3, 1);
    cv.click(first, 1000, Qt::RightButton);
    ASSERT_TRUE(cv.view().context_menu);
    // The two pixels across and one down make the new position differ from the first, so an
    // ignored second press would fail the comparison.
    cv.click(first + QPointF(2, 1), quick(), Qt::RightButton);
    ASSERT_TRUE(cv.view().context_menu);
    // The menu position is kept relative to the top left of the layout's bounds, while clicks are
    // given in view coordinates.
    EXPECT_EQ(*cv.view().context_menu, first + QPointF(2, 1) - cv.view().layout()->get().bounds.topLeft());
    // A left double click after a right click starts counting afresh: a word, not a line.
    cv.feed("\x1b[10;1Hsome words here");  // clear of the open menu
    // Row 9 here is row 10 in the escape sequence above, which counts from one. Column 6 lies
    // inside "words", columns 5 to 9.
    const QPointF word = cv.cell_center(6, 9);
    // This press follows the right clicks within the double-click time. If those were counted too,
    // the two left clicks would reach a line selection.
    cv.click(word, quick());
    cv.click(word, quick());
    EXPECT_EQ(cv.selection(), "words");
}

TEST(TerminalViewPointer, DragExtendsTheSelection) {
    CaptureView cv;
    cv.feed("alpha beta gamma\r\nsecond row");
    cv.view().copy_on_select = false;
    QApplication::clipboard()->setText("untouched");
    // Starting at the left edge of column 6 puts the "b" of "beta" inside the selection.
    cv.press(Qt::LeftButton, cv.cell_left(6, 0));
    cv.move(cv.cell_center(8, 0), Qt::LeftButton);
    // The end follows the pointer to the next row; column 5 is the "d" of "second", and the row
    // break comes out as a newline.
    cv.move(cv.cell_center(5, 1), Qt::LeftButton);
    cv.release(Qt::LeftButton, cv.cell_center(5, 1));
    EXPECT_EQ(cv.selection(), "beta gamma\nsecond");
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched") << "copy on select is off";

    // A release outside the view that was not seen: the next move without the button ends the drag.
    cv.press(Qt::LeftButton, cv.cell_left(0, 0));
    cv.move(cv.cell_center(4, 0), Qt::LeftButton);
    EXPECT_TRUE(cv.view().selecting);
    // This move is at column 9 with no button held. If it still extended the selection, the text
    // would run on into "beta" instead of stopping at column 4.
    cv.move(cv.cell_center(9, 0), Qt::NoButton);
    EXPECT_FALSE(cv.view().selecting);
    EXPECT_EQ(cv.selection(), "alpha") << "the end stays where the button was last held";
}

TEST(TerminalViewPointer, MouseReports) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        uint32_t column, row;
        std::string expected;
    };
    // Modifiers are added to the button number: Alt is 8 and Ctrl is 16. Ctrl and Alt with the
    // left button give 24, and Ctrl with the right button (2) gives 18.
    const Case cases[] = {
        {"left, top-left cell", Qt::LeftButton, {}, 0, 0, "\x1b[<0;1;1M\x1b[<0;1;1m"},
        {"left with alt", Qt::LeftButton, Qt::AltModifier, 4, 2, "\x1b[<8;5;3M\x1b[<8;5;3m"},
        {"left with ctrl and alt", Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, 0, 0,
         "\x1b[<24;1;1M\x1b[<24;1;1m"},
        {"right with ctrl", Qt::RightButton, Qt::ControlModifier, 9, 4, "\x1b[<18;10;5M\x1b[<18;10;5m"},
        {"right", Qt::RightButton, {}, 0, 1, "\x1b[<2;1;2M\x1b[<2;1;2m"},
        {"middle", Qt::MiddleButton, {}, 0, 0, "\x1b[<1;1;1M\x1b[<1;1;1m"},
    };
    // The three tracking modes differ in which motion they report, not in presses and releases, so
    // one table of expected strings serves them all.
    for (const char* mode : {"\x1b[?1000h\x1b[?1006h", "\x1b[?1002h\x1b[?1006h", "\x1b[?1003h\x1b[?1006h"}) {
        CaptureView cv;
        cv.feed(mode);
        for (const auto& c : cases) {
            // Skipping the first character keeps the raw escape byte out of the trace text.
            SCOPED_TRACE(std::string(c.name) + " in mode " + (mode + 1));
            cv.move(cv.cell_center(c.column, c.row));  // the pointer comes before its press
            // Mode 1003 also reports motion without a button, so the output of the move is dropped
            // before the click is measured.
            cv.take();
            cv.click(cv.cell_center(c.column, c.row), 1000, c.button, c.mods);
            EXPECT_EQ(cv.take(), c.expected);
            EXPECT_FALSE(cv.view().context_menu) << "a reported right press opens no menu";
        }
    }

    // Scrolled back (Shift keeps the wheel from the program), rows count from the top of the view.
    CaptureView cv;
    for (int i = 0; i < 60; ++i) cv.feed("x\r\n");
    cv.feed("\x1b[?1000h\x1b[?1006h");
    cv.wheel_pixels(cv.cell_center(0, 0), cv.cell_size().height() * 3 + 1, Qt::ShiftModifier);
    // The row check below means something only if the view really is scrolled back, so the test
    // stops here otherwise.
    ASSERT_EQ(cv.display_offset(), 3u);
    EXPECT_EQ(cv.take(), "");
    // The top row now shows a history line, yet it is reported as row 1; the column is 1 + 1 = 2.
    cv.click(cv.cell_center(1, 0));
    EXPECT_EQ(cv.take(), "\x1b[<0;2;1M\x1b[<0;2;1m");
}

// With Shift held the view handles the mouse itself although the program asked for reports: the
// left button selects and the right one opens the menu.
TEST(TerminalViewPointer, ShiftOverridesMouseReporting) {
    CaptureView cv;
    cv.feed("select me please\x1b[?1000h");
    cv.press(Qt::LeftButton, cv.cell_left(0, 0), Qt::ShiftModifier);
    cv.move(cv.cell_center(8, 0), Qt::LeftButton, Qt::ShiftModifier);
    // The drag ends on column 8, the last letter of "select me". Shift stays down through press,
    // move and release.
    cv.release(Qt::LeftButton, cv.cell_center(8, 0), Qt::ShiftModifier);
    EXPECT_EQ(cv.selection(), "select me");
    EXPECT_EQ(cv.take(), "") << "neither press nor release is reported";
    cv.click(cv.cell_center(3, 3), 1000, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_TRUE(cv.view().context_menu);
    EXPECT_EQ(cv.take(), "");
}

TEST(TerminalViewPointer, CtrlClickOpensOnlyOpenableLinks) {
    UrlCatcher catcher;
    CaptureView cv;
    cv.feed("see https://example.com/x and file:///etc/passwd\r\n");
    {
        auto& shared = *cv.view().terminal().term();
        // The emulator is changed directly here, so its mutex is held. The inner block frees it
        // again before the next feed.
        std::lock_guard lock(shared.mutex);
        shared.emulator.start_selection(vt::SelectionKind::Semantic, {1, 0}, vt::Side::Left);
    }
    cv.feed("\x1b[?1000h\x1b[?1006h");
    // Column 8 falls inside the https link, which starts at column 4. Reporting is on, so this
    // also shows that opening a link takes precedence over a report.
    cv.click(cv.cell_center(8, 0), 1000, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), "https://example.com/x");
    EXPECT_EQ(cv.take(), "") << "a link click is not reported";

    // A file:// link is underlined but never opened: the click is a plain one (here: reported).
    const uint32_t file_column = uint32_t(std::string("see https://example.com/x and ").size()) + 3;
    // The text before the file link is 30 characters long, so file_column is 33, the "e" of
    // "file", and the report names column 34. Button 16 is the left button with the Ctrl bit.
    cv.click(cv.cell_center(file_column, 0), 1000, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(cv.take(), "\x1b[<16;" + std::to_string(file_column + 1) + ";1M\x1b[<16;" +
                             std::to_string(file_column + 1) + ";1m");
    // Ctrl+click on plain text: a report with the Ctrl bit.
    cv.click(cv.cell_center(1, 0), 1000, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(cv.take(), "\x1b[<16;2;1M\x1b[<16;2;1m");
}

TEST(TerminalViewPointer, CtrlHoverUnderlinesTheLink) {
    CaptureView cv;
    cv.feed("go to https://example.org/page now");
    const QPointF on_link = cv.cell_center(10, 0), off_link = cv.cell_center(1, 0);
    cv.move(on_link);
    EXPECT_FALSE(cv.view().hovered_link) << "no link without Ctrl";
    cv.move(on_link + QPointF(1, 0), Qt::NoButton,
            Qt::ControlModifier);  // the platform sends moves that move
    ASSERT_TRUE(cv.view().hovered_link);
    // Both ends are inclusive: the link starts after the six characters of "go to " and is 24
    // long, so it covers columns 6 to 29.
    EXPECT_EQ(*cv.view().hovered_link, (vt::Match{{0, 6}, {0, 29}}));
    EXPECT_EQ(cv.view().hovered_url, "https://example.org/page");
    EXPECT_EQ(cv.view().cursor().shape(), Qt::PointingHandCursor);
    cv.move(off_link, Qt::NoButton, Qt::ControlModifier);
    EXPECT_FALSE(cv.view().hovered_link);
    EXPECT_EQ(cv.view().cursor().shape(), Qt::IBeamCursor);

    // Pressing and releasing Ctrl over a resting pointer, with the focus elsewhere in the window.
    cv.move(on_link);
    // The key events go to another widget and the pointer does not move, so the hover has to
    // follow Ctrl without the view having the focus.
    cv.other()->setFocus();
    QTest::keyPress(cv.other(), Qt::Key_Control);
    EXPECT_TRUE(cv.view().hovered_link);
    QTest::keyRelease(cv.other(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(cv.view().hovered_link);
}

TEST(TerminalViewPointer, WheelScrollsHistoryReportsOrSendsArrows) {
    // Line counts depend on this application-wide setting, so it is fixed: one notch of 120 units
    // is then three lines.
    QApplication::setWheelScrollLines(3);
    CaptureView cv;
    for (int i = 0; i < 50; ++i) cv.feed("history " + std::to_string(i) + "\r\n");
    const QPointF at = cv.cell_center(0, 0);
    // 0.6 line (24 eighths of a degree at three lines a notch) twice: the fraction is carried.
    cv.wheel_angle(at, 24);
    EXPECT_EQ(cv.display_offset(), 0u);
    cv.wheel_angle(at, 24);
    EXPECT_EQ(cv.display_offset(), 1u);
    // Two steps of 0.6 make 1.2 lines: one line is scrolled and 0.2 stays for the next event.
    EXPECT_NEAR(cv.view().scroll_remainder, 0.2, 1e-4);
    cv.wheel_angle(at, -120);
    EXPECT_EQ(cv.display_offset(), 0u) << "never below the bottom";
    // A thousand notches ask for 3000 lines, far more than the fifty or so that were fed.
    cv.wheel_angle(at, 120 * 1000);
    const size_t history = cv.view().terminal().term()->emulator.history_size();
    EXPECT_EQ(cv.display_offset(), history) << "never above the oldest line";
    EXPECT_EQ(cv.take(), "");

    // Drops what the scrolling above left over, so the notch count below starts from zero.
    cv.view().scroll_remainder = 0;
    cv.feed("\x1b[?1000h\x1b[?1006h");
    // Reports go by notches, not by lines: 1000 / 120 gives eight reports, not twenty-five. Button
    // 64 is wheel up, and a wheel step has no release.
    cv.wheel_angle(cv.cell_center(2, 1), 1000);  // 8 notches and a third
    std::string eight;
    for (int i = 0; i < 8; ++i) eight += "\x1b[<64;3;2M";
    EXPECT_EQ(cv.take(), eight);
    // Wheel down is 65, and the Ctrl bit makes it 81. The third of a notch left from scrolling up
    // must not eat into this full notch down.
    cv.wheel_angle(at, -120, Qt::ControlModifier);
    EXPECT_EQ(cv.take(), "\x1b[<81;1;1M");
}

// The alternate screen has no history to scroll, so with mode 1007 the wheel becomes arrow keys,
// one for each line.
TEST(TerminalViewPointer, WheelInTheAlternateScreen) {
    QApplication::setWheelScrollLines(3);
    struct Case {
        const char* modes;
        int angle;
        std::string expected;
    };
    auto times = [](int n, const char* s) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // One notch is three arrows. Mode 1 (application cursor keys) changes the prefix from ESC [ to
    // ESC O. Seven notches would be 21 lines, but one wheel event sends at most ten arrows.
    const Case cases[] = {
        {"\x1b[?1049h\x1b[?1007h", 120, times(3, "\x1b[A")},
        {"\x1b[?1049h\x1b[?1007h", -240, times(6, "\x1b[B")},
        {"\x1b[?1049h\x1b[?1007h\x1b[?1h", 120, times(3, "\x1bOA")},
        {"\x1b[?1049h\x1b[?1007h\x1b[?1h", -120, times(3, "\x1bOB")},
        {"\x1b[?1049h\x1b[?1007h", 120 * 7, times(10, "\x1b[A")},
        {"\x1b[?1049h", 120, ""},  // no alternate scroll: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        // Terminal modes last as long as the view, so each case gets its own.
        CaptureView cv;
        cv.feed(c.modes);
        cv.wheel_angle(cv.cell_center(0, 0), c.angle);
        EXPECT_EQ(cv.take(), c.expected);
        EXPECT_EQ(cv.display_offset(), 0u);
    }
}

TEST(TerminalViewPointer, ContextMenuOpensClosesAndActs) {
    CaptureView cv;
    EXPECT_FALSE(cv.view().findChild<TerminalContextMenu*>("context-menu")) << "made when first opened";
    cv.feed("keep this selected");
    {
        auto& shared = *cv.view().terminal().term();
        std::lock_guard lock(shared.mutex);
        shared.emulator.start_selection(vt::SelectionKind::Lines, {0, 0}, vt::Side::Left);
    }
    const QPointF at = cv.cell_center(3, 2);
    cv.click(at, 1000, Qt::RightButton);
    cv.view().render();
    auto* menu = cv.view().findChild<TerminalContextMenu*>("context-menu");
    // The null check comes first, so a missing menu fails the test instead of crashing it.
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_EQ(*cv.view().context_menu, at - cv.view().layout()->get().bounds.topLeft());
    EXPECT_EQ(cv.selection(), "keep this selected") << "opening the menu keeps the selection";
    const QPointF moved = cv.cell_center(60, 15);  // clear of the open menu
    cv.click(moved, 1000, Qt::RightButton);
    EXPECT_EQ(*cv.view().context_menu, moved) << "a second right press moves it";
    cv.click(cv.cell_center(0, 5));
    // Visibility is checked after a render, which brings the widgets in line with the view's
    // state.
    cv.view().render();
    EXPECT_FALSE(menu->isVisible()) << "a left press closes it";

    // Paste goes to the shell even while the find bar is open.
    QTest::keyClick(&cv.view(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(cv.view().find_open);
    cv.view().render();
    auto* bar = cv.view().findChild<FindBar*>("find-bar");
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(4, 4));
    ASSERT_TRUE(cv.view().context_menu) << "a right press on the find bar reaches the terminal";
    // The press was at (4, 4) within the bar, so the bar's own position is added to get the place
    // in the view.
    EXPECT_EQ(*cv.view().context_menu, QPointF(bar->pos() + QPoint(4, 4)));
    // The menu staying open is the proof that the view did not see this press, since a left press
    // on the terminal closes it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(cv.view().context_menu) << "a left press stops at the find bar";
    EXPECT_FALSE(cv.view().selecting);
    QApplication::clipboard()->setText("pasted\n");
    cv.click(at, 1000, Qt::RightButton);
    cv.view().render();
    QTest::mouseClick(cv.view().findChild<QWidget*>("menu-paste"), Qt::LeftButton);
    // The newline of the clipboard text reaches the shell as a carriage return, the byte that
    // Enter sends.
    EXPECT_EQ(cv.take(), "pasted\r");
    EXPECT_FALSE(cv.view().context_menu);

    // Clear drops the history, marks the search stale and sends a form feed.
    for (int i = 0; i < 40; ++i) cv.feed("old\r\n");
    // Without history to begin with, the zero after Clear would prove nothing.
    ASSERT_GT(cv.view().terminal().term()->emulator.history_size(), 0u);
    // Reset after the feeding, so a true value below has to come from the steps that follow.
    cv.view().find_dirty = false;
    cv.click(at, 1000, Qt::RightButton);
    cv.view().render();
    QTest::mouseClick(cv.view().findChild<QWidget*>("menu-clear"), Qt::LeftButton);
    EXPECT_EQ(cv.view().terminal().term()->emulator.history_size(), 0u);
    EXPECT_TRUE(cv.view().find_dirty);
    EXPECT_EQ(cv.take(), "\x0c");
}
