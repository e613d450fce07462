// Resize: reflow of the primary screen, cursor tracking, history exchange, alternate screen cropping.
#include <gtest/gtest.h>

#include "vt_test_util.h"

using vt::Point;
using vt::testing::lines;
using vt::testing::Term;

namespace {

TEST(Reflow, NarrowThenWideKeepsLogicalLinesAndCursor) {
    vt::Config c;
    c.scrollback = 100;
    Term t(20, 5, c);
    t.feed("first line here\r\nA\xe4\xb8\xad" "BCDEFGHIJKLMNOPQRSTUVWXYZ\r\nshort\r\nprompt$ ");
    const std::string before = t.all();
    const Point cursor = t.cursor();
    t.emu.resize(7, 5);
    // "prompt$ " no longer fits: the cursor follows its space onto the next row.
    EXPECT_EQ(t.line(t.cursor().line - 1), "prompt$");
    EXPECT_EQ(t.cursor().column, 1u);
    t.emu.resize(3, 4);
    t.emu.resize(20, 5);
    EXPECT_EQ(t.all(), before);
    EXPECT_EQ(t.cursor(), cursor);
    t.feed("x");
    EXPECT_EQ(t.line(t.cursor().line), "prompt$ x");
}

TEST(Reflow, NarrowingWrapsAndMarksRows) {
    Term t(10, 4);
    t.feed("abcdefgh\r\nxy");
    t.emu.resize(4, 4);
    EXPECT_EQ(t.screen(), lines({"abcd", "efgh", "xy", ""}));
    EXPECT_TRUE(t.emu.is_wrapped(0));
    EXPECT_FALSE(t.emu.is_wrapped(1));
    EXPECT_EQ(t.cursor(), (Point{2, 2}));
}

TEST(Reflow, WideCharMovesWholeToTheNextRow) {
    Term t(10, 3);
    t.feed("ab\xe4\xb8\xad" "cd");
    t.emu.resize(3, 3);
    EXPECT_EQ(t.screen(), lines({"ab", "\xe4\xb8\xad" "c", "d"}));
    EXPECT_TRUE(t.emu.cell({0, 2}).flags & vt::flags::LEADING_WIDE_CHAR_SPACER);
    t.emu.resize(10, 3);
    EXPECT_EQ(t.screen(), lines({"ab\xe4\xb8\xad" "cd", "", ""}));
}

TEST(Reflow, RowsGoToHistoryAndComeBack) {
    Term t(10, 5);
    t.feed("1\r\n2\r\n3\r\n4\r\n5");
    t.emu.resize(10, 2);
    EXPECT_EQ(t.screen(), lines({"4", "5"}));
    EXPECT_EQ(t.emu.history_size(), 3u);
    EXPECT_EQ(t.cursor(), (Point{1, 1}));
    t.emu.resize(10, 4);
    EXPECT_EQ(t.screen(), lines({"2", "3", "4", "5"}));
    EXPECT_EQ(t.emu.history_size(), 1u);
    EXPECT_EQ(t.cursor(), (Point{3, 1}));
}

TEST(Reflow, BlankRowsBelowTheCursorAreDroppedFirst) {
    Term t(10, 5);
    t.feed("1\r\n2");
    t.emu.resize(10, 3);
    EXPECT_EQ(t.screen(), lines({"1", "2", ""}));
    EXPECT_EQ(t.emu.history_size(), 0u);
}

TEST(Reflow, AlternateScreenIsCroppedNotReflowed) {
    Term t(10, 3);
    t.feed("primary text\x1b[?1049h\x1b[H" "abcdefghij\r\nxyz");
    t.emu.resize(4, 2);
    EXPECT_EQ(t.screen(), lines({"abcd", "xyz"}));
    EXPECT_EQ(t.emu.history_size(), 0u);
    t.emu.resize(10, 3);
    t.feed("\x1b[?1049l");
    EXPECT_EQ(t.screen(), lines({"primary te", "xt", ""}));
}

// A full-screen program that does not redraw at once keeps the rows it is working on: a
// shown alternate screen that gets shorter loses its top rows, never the cursor's.
TEST(Reflow, ShrinkingTheAlternateScreenKeepsTheCursorRow) {
    struct Case {
        const char* what;
        const char* rows;  // written from the top of a 5-row alternate screen
        const char* cursor;  // CUP that places the cursor afterwards
        uint32_t lines;      // the new height
        std::string screen;
        Point cursor_after;
    };
    const Case cases[] = {
        {"cursor on the last row, a prompt", "1\r\n2\r\n3\r\n4\r\nPress ENTER", "\x1b[5;12H", 2,
         lines({"4", "Press ENTER"}), {1, 11}},
        {"cursor at the top: nothing above it goes", "1\r\n2\r\n3\r\n4\r\n5", "\x1b[1;1H", 2,
         lines({"1", "2"}), {0, 0}},
        {"cursor in the middle, text below it", "1\r\n2\r\n3\r\n4\r\n5", "\x1b[3;1H", 3,
         lines({"3", "4", "5"}), {0, 0}},
        {"cursor in the middle, text below it, one row less", "1\r\n2\r\n3\r\n4\r\n5", "\x1b[3;1H", 4,
         lines({"2", "3", "4", "5"}), {1, 0}},
        {"blank rows below the cursor go first", "1\r\n2\r\n3\r\n4", "\x1b[4;2H", 3,
         lines({"2", "3", "4"}), {2, 1}},
        {"blank rows below the cursor are enough", "1\r\n2", "\x1b[2;2H", 3, lines({"1", "2", ""}), {1, 1}},
        {"growing adds rows at the bottom", "1\r\n2\r\n3\r\n4\r\n5", "\x1b[5;1H", 7,
         lines({"1", "2", "3", "4", "5", "", ""}), {4, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Term t(20, 5);
        t.feed("primary\x1b[?1049h\x1b[H").feed(c.rows).feed(c.cursor);
        t.emu.resize(20, c.lines);
        EXPECT_EQ(t.screen(), c.screen);
        EXPECT_EQ(t.cursor(), c.cursor_after);
        EXPECT_EQ(t.emu.history_size(), 0u) << "the alternate screen keeps no history";
        t.feed("\x1b[?1049l");
        EXPECT_EQ(t.line(0), "primary");
    }

    // A cursor saved on the alternate screen (DECSC) moves up with its row.
    Term t(20, 5);
    t.feed("\x1b[?1049h\x1b[H1\r\n2\r\n3\r\nsaved\x1b" "7\r\n5");
    t.emu.resize(20, 3);
    t.feed("\x1b" "8X");
    EXPECT_EQ(t.screen(), lines({"3", "savedX", "5"}));
}

TEST(Reflow, ViewportIsClampedAndTabsReset) {
    Term t(16, 2);
    t.feed("1\r\n2\r\n3\r\n4\x1b[3g");
    t.emu.scroll_display(2);
    t.emu.resize(16, 4);
    EXPECT_LE(t.emu.display_offset(), t.emu.history_size());
    t.feed("\r\t|");
    EXPECT_EQ(t.cursor().column, 9u);
}

TEST(Reflow, NarrowingPastTheHistoryLimitKeepsTheCursorOnScreen) {
    struct Case {
        size_t scrollback;
        const char* input;
    };
    const Case cases[] = {
        {0, "0123456789012345678901234567890123456789\x1b[H"},
        {2, "0123456789012345678901234567890123456789\x1b[H"},
        {0, "0123456789012345678901234567890123456789"},
        {3, "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\r\nab\x1b[2;9H"},
    };
    for (const auto& c : cases) {
        vt::Config config;
        config.scrollback = c.scrollback;
        Term t(10, 4, config);
        t.feed(c.input);
        for (uint32_t w : {1u, 3u, 1u, 10u}) {
            t.emu.resize(w, 4);
            EXPECT_GE(t.cursor().line, 0);
            EXPECT_LT(t.cursor().line, 4);
            EXPECT_LT(t.cursor().column, w);
            EXPECT_LE(t.emu.history_size(), c.scrollback);
        }
        t.feed("Z");
        EXPECT_NE(t.screen().find('Z'), std::string::npos);
    }
}

TEST(Reflow, OneColumnDoesNotBreak) {
    Term t(6, 3);
    t.feed("a\xe4\xb8\xad" "b");
    t.emu.resize(1, 3);
    t.emu.resize(6, 3);
    EXPECT_EQ(t.line(0).substr(0, 1), "a");
}

}  // namespace
