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
