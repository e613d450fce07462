// Find as the user drives it with keys: the seed, the query's editing rules,
// literal and smart-case matching, wrap-around, and keys kept from the shell.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLabel>
#include <cmath>

#include "capture_fixture.h"
#include "common/test_util.h"
#include "terminal-view/widgets/find_bar.h"
#include "view_fixture.h"

using namespace korvid;
using korvid::testing::CaptureView;

namespace {

// Plays a user's keys, mouse presses and input-method text into the terminal view and reads back
// its find state. The usual path is to feed text to the screen, open the bar with Ctrl+Shift+F,
// type a query, then check the query, the matches and the current match. That current match is an
// index from 0, while the label counts from 1. Tests also take what was sent to the shell and
// expect it to be empty while the bar has been open.
const auto ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;

// Selects whole cells, both ends included: the left side of the first and the right side of the
// last, so columns 0 to 99 give 100 characters. The lock is held over both calls because the
// emulator is shared, and nobody taking the mutex sees a half-made selection.
void select_simple(CaptureView& cv, vt::Point from, vt::Point to) {
    auto& shared = *cv.view().terminal().term();
    std::lock_guard lock(shared.mutex);
    shared.emulator.start_selection(vt::SelectionKind::Simple, from, vt::Side::Left);
    shared.emulator.update_selection(to, vt::Side::Right);
}

// A missing match list counts as 0.
size_t match_count(CaptureView& cv) {
    return cv.view().find_matches ? cv.view().find_matches->size() : 0;
}

}  // namespace

TEST(TerminalViewFind, SelectionSeedsTheQueryOnlyWhenShortAndOnOneLine) {
    struct Case {
        const char* name;
        uint32_t last_column;  // the selection runs over row 0 from column 0 to here
        // The selection then ends on row 1, and last_column is not used.
        bool two_lines;
        bool empty;
        // When false, the query set beforehand must survive the opening.
        bool seeds;
    };
    // The first two rows sit on either side of the length limit: last column 99 selects 100
    // characters and seeds, 100 selects 101 and does not.
    const Case cases[] = {
        {"100 characters", 99, false, false, true},
        {"101 characters", 100, false, false, false},
        {"two lines", 5, true, false, false},
        {"no selection", 0, false, true, false},
    };
    TerminalConfig config = korvid::testing::test_config();
    config.cols = 120;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureView cv(config);
        cv.view().resize(1200, 300);
        // The row of 110 letters must fit on one line. If it wrapped, the 101-character selection
        // could fail to seed for spanning two lines instead of for its length.
        ASSERT_TRUE(korvid::testing::wait_until(
            [&] { return cv.view().terminal().term()->emulator.columns() >= 110; }));
        cv.feed(std::string(110, 'q') + "\r\nsecond");
        // A known old query tells a seeded field from one left alone.
        cv.view().find_query = "old";
        if (!c.empty) select_simple(cv, {0, 0}, c.two_lines ? vt::Point{1, 2} : vt::Point{0, c.last_column});
        QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
        ASSERT_TRUE(cv.view().find_open);
        EXPECT_EQ(cv.view().find_query.toStdString(), c.seeds ? std::string(c.last_column + 1, 'q') : "old");
        EXPECT_EQ(cv.take(), "");
    }
}

TEST(TerminalViewFind, QueryIsLiteralWithSmartCase) {
    struct Case {
        const char* query;
        size_t matches;
    };
    // Read as a regular expression, "a.b" would also find "axb", "(x|y)" would find single
    // letters, and "$5.00" would find nothing.
    const Case cases[] = {
        {"a.b", 1},                // the dot is literal: not "axb"
        {"abc", 2},                // lower case ignores case
        {"Abc", 0},                // an upper-case letter makes it exact
        {"ABC", 1}, {"(x|y)", 1},  // brackets and bars literal too
        {"[z]", 0}, {"$5.00", 1},
    };
    CaptureView cv;
    cv.feed("a.b axb abc ABC (x|y) $5.00");
    QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // All rows share one view, so the last query has to go before the next is typed.
        QTest::keyClick(&cv.view(), Qt::Key_Backspace, Qt::AltModifier);  // clears the query
        ASSERT_TRUE(cv.view().find_query.isEmpty());
        QTest::keyClicks(&cv.view(), c.query);
        EXPECT_EQ(cv.view().find_query, c.query);
        EXPECT_EQ(match_count(cv), c.matches);
    }
    EXPECT_EQ(cv.take(), "");
}

TEST(TerminalViewFind, NextAndPreviousWrapAround) {
    CaptureView cv;
    cv.feed("one hit\r\ntwo hit\r\nthree hit");
    QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
    QTest::keyClicks(&cv.view(), "hit");
    ASSERT_EQ(match_count(cv), 3u);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        size_t current;
    };
    // From match 0 the steps go to 1, 2, round to 0, back round to 2, then 1 and 2. The keypad's
    // Enter carries a modifier of its own and must still act as a plain Return.
    const Step steps[] = {
        {Qt::Key_Return, {}, 1}, {Qt::Key_Down, {}, 2},
        {Qt::Key_Return, {}, 0}, {Qt::Key_Return, Qt::ShiftModifier, 2},
        {Qt::Key_Up, {}, 1},     {Qt::Key_Enter, Qt::KeypadModifier, 2},
    };
    EXPECT_EQ(cv.view().find_current, 0u);
    for (const auto& s : steps) {
        QTest::keyClick(&cv.view(), s.key, s.mods);
        EXPECT_EQ(cv.view().find_current, s.current);
    }
    cv.view().render();
    EXPECT_EQ(cv.view().findChild<QLabel*>("find-count")->text(), "3 of 3");

    // A single match stays current both ways.
    QTest::keyClick(&cv.view(), Qt::Key_Backspace, Qt::AltModifier);
    QTest::keyClicks(&cv.view(), "three");
    // No modifier goes forward and Shift goes back; with one match both wrap onto index 0.
    for (auto mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        QTest::keyClick(&cv.view(), Qt::Key_Return, mods);
        EXPECT_EQ(cv.view().find_current, 0u);
    }
    EXPECT_EQ(cv.take(), "");
}

TEST(TerminalViewFind, JumpsToTheFirstMatchAtOrBelowTheViewportTop) {
    CaptureView cv;
    for (int i = 0; i < 80; ++i) cv.feed("row " + std::to_string(i) + " mark\r\n");
    QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
    QTest::keyClicks(&cv.view(), "mark");
    // One match per row makes the index of a match equal to its row number, which the checks below
    // rely on.
    ASSERT_EQ(match_count(cv), 80u);
    // The number of rows scrolled off is also the index of the first visible row. On a 24-row
    // screen, say, 80 rows and the empty last line leave 57 in the history, so match 57 is
    // current.
    const size_t history = cv.view().terminal().term()->emulator.history_size();
    EXPECT_EQ(cv.view().find_current, history) << "the first match on the visible screen";
    // Scrolls back ten rows; the extra pixel keeps rounding from stopping at nine.
    cv.wheel_pixels(cv.cell_center(0, 0), cv.cell_size().height() * 10 + 1);
    QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);  // searches again with the bar open
    EXPECT_EQ(cv.view().find_current, history - 10);
}

TEST(TerminalViewFind, KeysAndTextNeverReachTheShell) {
    CaptureView cv;
    cv.feed("text");
    QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
    QTest::keyClicks(&cv.view(), "ab");
    for (auto [key, mods] : std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_Tab, {}},
             {Qt::Key_Backtab, Qt::ShiftModifier},
             {Qt::Key_C, Qt::ControlModifier},
             {Qt::Key_Up, Qt::ControlModifier},
             {Qt::Key_F5, {}},
             {Qt::Key_Delete, {}}})
        QTest::keyClick(&cv.view(), key, mods);
    // Tab and Backtab normally move the focus in Qt, so the view has to keep them for itself.
    EXPECT_TRUE(cv.view().hasFocus());

    // Committed text goes into the query without its control characters.
    QInputMethodEvent commit;
    // The newline and the tab are dropped and the letters around them join, so "ab" becomes
    // "abcde". This also shows that the keys above left the query alone.
    commit.setCommitString("c\nd\te");
    QApplication::sendEvent(&cv.view(), &commit);
    EXPECT_EQ(cv.view().find_query, "abcde");

    // Backspace removes one whole character.
    cv.view().insert_text(QString::fromUtf8("é😀"));
    // The emoji is two QChars; removing only one would leave half a character behind.
    QTest::keyClick(&cv.view(), Qt::Key_Backspace);
    EXPECT_EQ(cv.view().find_query, QString::fromUtf8("abcdeé"));
    QTest::keyClick(&cv.view(), Qt::Key_Backspace);
    EXPECT_EQ(cv.view().find_query, "abcde");

    // The paste shortcut appends the clipboard's first line to the query.
    QApplication::clipboard()->setText("fg\r\nsecond line");
    QTest::keyClick(&cv.view(), Qt::Key_V, ctrl_shift);
    EXPECT_EQ(cv.view().find_query, "abcdefg");
    // The first line holds nothing but control characters, and the second line must not be taken
    // in its place.
    QApplication::clipboard()->setText("\x01\x02\nmore");
    QTest::keyClick(&cv.view(), Qt::Key_V, ctrl_shift);
    EXPECT_EQ(cv.view().find_query, "abcdefg") << "nothing left after the controls";
    EXPECT_EQ(cv.take(), "");

    QTest::keyClick(&cv.view(), Qt::Key_Escape);
    EXPECT_FALSE(cv.view().find_open);
    EXPECT_EQ(cv.view().find_query, "abcdefg") << "the query is kept for the next time";
    // Tab was held back while the bar was open. Its arrival now also proves that the capture
    // works, so the empty results above mean something.
    QTest::keyClick(&cv.view(), Qt::Key_Tab);
    EXPECT_EQ(cv.take(), "\t") << "with the bar closed keys reach the shell again";
}

namespace {

// The centre of a child widget of the view, in view coordinates.
QPointF centre_of(CaptureView& cv, const char* id) {
    // The child must exist and be laid out already, as the pointer is used without a check.
    auto* w = cv.view().findChild<QWidget*>(id);
    return QPointF(w->mapTo(&cv.view(), w->rect().center()));
}

}  // namespace

TEST(TerminalViewFind, BarButtonsTakeOnlyLeftPresses) {
    CaptureView cv;
    cv.feed("one x two x three x");
    QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
    QTest::keyClicks(&cv.view(), "x");
    cv.view().render();
    ASSERT_EQ(match_count(cv), 3u);
    ASSERT_EQ(cv.view().find_current, 0u);

    const QPointF next = centre_of(cv, "find-next");
    cv.click(next, 1000, Qt::RightButton);
    EXPECT_EQ(cv.view().find_current, 0u) << "a right press does not move to the next match";
    ASSERT_TRUE(cv.view().context_menu) << "a right press opens the terminal's menu";
    // The menu's position is kept relative to the grid's corner, while the click was in view
    // coordinates.
    EXPECT_EQ(*cv.view().context_menu, next - cv.view().layout()->get().bounds.topLeft());
    cv.view().context_menu.reset();
    cv.view().render();

    // A double click is two presses: Qt delivers the second as a double-click event.
    cv.click(next, 1000);
    // Both presses have to count, taking the current match from 0 to 1 to 2.
    cv.click(next, 100);
    EXPECT_EQ(cv.view().find_current, 2u);
    cv.click(centre_of(cv, "find-prev"), 1000, Qt::MiddleButton);
    EXPECT_EQ(cv.view().find_current, 2u) << "the middle button does nothing";
    cv.click(centre_of(cv, "find-close"), 1000);
    EXPECT_FALSE(cv.view().find_open);
    // A press that fell through the bar would have started a selection in the grid.
    EXPECT_FALSE(cv.view().selecting) << "no press reached the grid";
    EXPECT_EQ(cv.take(), "");
}

TEST(TerminalViewFind, QueryBoxGrowsWithItsTextThenClipsKeepingTheCaret) {
    CaptureView cv;
    QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
    cv.view().render();
    auto* box = cv.view().findChild<FindQueryBox*>("find-query");
    auto* bar = cv.view().findChild<FindBar*>("find-bar");
    ASSERT_TRUE(box && bar);
    EXPECT_EQ(box->width(), FindQueryBox::min_width) << "empty: the placeholder fits the narrowest box";

    // Each round compares with the width of the one before, so a box that shrinks on a single
    // letter is caught.
    int last_width = box->width();
    QString typed;
    bool grew = false, clipped = false;
    for (int i = 0; i < 60; ++i) {
        typed += QChar(u'a' + i % 26);
        QTest::keyClicks(&cv.view(), QString(typed.back()));
        cv.view().render();
        EXPECT_EQ(box->font().pixelSize(), 13);
        const double text = QFontMetricsF(box->font()).horizontalAdvance(typed);
        EXPECT_GE(box->width(), last_width) << "never shrinks while the text grows";
        EXPECT_GE(box->width(), FindQueryBox::min_width);
        EXPECT_LE(box->width(), FindQueryBox::max_width);
        // The text fits while there is still one pixel left for the caret. A text 200.3 wide, for
        // example, needs a box of at least 201 + 1 = 202.
        if (text + 1 <= FindQueryBox::max_width) {
            EXPECT_GE(box->width(), std::min<int>(FindQueryBox::max_width, int(std::ceil(text)) + 1))
                << "the whole text and the caret show";
            // While everything fits, the text is not scrolled, so the caret stands exactly at its
            // end.
            EXPECT_NEAR(box->caret_x(), text, 0.01);
            grew = grew || box->width() > FindQueryBox::min_width;
        } else {
            clipped = true;
            EXPECT_EQ(box->width(), FindQueryBox::max_width);
        }
        EXPECT_LE(box->caret_x() + 1, box->width()) << "the caret stays inside the box";
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1.
        EXPECT_EQ(bar->geometry().right(), cv.view().width() - FindBar::right_margin - 1)
            << "the bar grows to the left";
        last_width = box->width();
    }
    // Both flags must be set, or the 60 letters would have tested only one side of the limit.
    EXPECT_TRUE(grew);
    EXPECT_TRUE(clipped);

    // The caret is painted at the right edge of a clipped box, in the text colour.
    QImage shot(box->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without the fill the alpha read below could be
    // left-over memory.
    shot.fill(Qt::transparent);
    box->render(&shot);
    const QColor caret = shot.pixelColor(int(box->caret_x()), box->height() / 2);
    EXPECT_GT(caret.alpha(), 200) << "caret at " << box->caret_x();
}
