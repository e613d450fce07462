// History, viewport and the scrollback limit.
#include <random>

#include <gtest/gtest.h>

#include "vt/term.h"
#include "vt_test_util.h"

using vt::Point;
using vt::testing::lines;
using vt::testing::Term;

namespace {

// No line break follows the last number, so the cursor stays on its row and nothing more scrolls:
// numbered(1, 5) on 3 rows sends exactly 2 lines to history. With from > to the result is empty.
std::string numbered(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += (i == from ? "" : "\r\n") + std::to_string(i);
    return s;
}

TEST(History, LinesScrollIntoHistory) {
    Term t(10, 3);
    t.feed(numbered(1, 5));
    EXPECT_EQ(t.emu.history_size(), 2u);
    EXPECT_EQ(t.all(), lines({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(t.line(-1), "2");
    EXPECT_EQ(t.line(-2), "1");
    EXPECT_EQ(t.line(-3), "");  // beyond the history reads blank
}

TEST(History, KeepsStyleWrapAndMarks) {
    Term t(4, 1);
    // "ab" and the wide character fill all 4 columns, so the marked e wraps and line -2 counts as
    // wrapped. "exyz" also fills its row but ends in an explicit line break, so line -1 does not.
    t.feed("\x1b[1;31mab\x1b[0m\xe4\xb8\xad" "e\xcc\x81xyz\r\nq");
    ASSERT_EQ(t.emu.history_size(), 2u);
    vt::Cell a = t.emu.cell({-2, 0});
    EXPECT_EQ(a.ch, U'a');
    // Compared for equality, so a stray flag beside BOLD fails as well.
    EXPECT_EQ(a.flags, vt::flags::BOLD);
    EXPECT_EQ(a.fg, vt::ColorRef::make_named(1));
    EXPECT_TRUE(t.emu.cell({-2, 2}).flags & vt::flags::WIDE_CHAR);
    EXPECT_TRUE(t.emu.is_wrapped(-2));
    EXPECT_EQ(t.line(-1), "e\xcc\x81xyz");
    EXPECT_FALSE(t.emu.is_wrapped(-1));
    std::vector<vt::Cell> row;
    t.emu.read_line(-2, row);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_TRUE(row[3].flags & vt::flags::WRAPLINE);
}

TEST(History, KeepsOnlyTheMarksOfCellsNotWrittenOver) {
    // Marks on columns 0 and 2; column 0 is then written over and marked again
    // out of order, column 2 is written over plainly.
    Term t(6, 1);
    // The row starts as e, x, o with marks on e and o. The carriage return puts a marked a over e,
    // CSI 3 G puts a plain z over o, and CSI 1 G puts b with a tilde over a. Only that last tilde
    // may remain; the marks of e, a and o must not come back with the row.
    t.feed("e\xcc\x81xo\xcc\x88\r" "a\xcc\x82\x1b[3Gz\x1b[1Gb\xcc\x83\r\n");
    ASSERT_EQ(t.emu.history_size(), 1u);
    EXPECT_EQ(t.line(-1), "b\xcc\x83xz");
    EXPECT_EQ(t.emu.grapheme({-1, 0}), U"b\u0303");
    EXPECT_EQ(t.emu.grapheme({-1, 2}), U"z");
}

TEST(History, MarksOnAsciiRowsOfAnyLength) {
    // Rows of 1, 2, 3 and 5 cells, with the mark on the first, a middle or the last cell, and two
    // marks on one cell.
    for (const char* text : {"e\xcc\x81", "e\xcc\x81x", "ab\xcc\x81" "c\xcc\x82\xcc\x83", "abcde\xcc\x81"}) {
        Term t(10, 1);
        t.feed(std::string(text) + "\r\n");
        ASSERT_EQ(t.emu.history_size(), 1u);
        EXPECT_EQ(t.line(-1), text);
        // Narrowing to 3 columns and widening again must bring the text back with its marks; only
        // the row of 5 cells is longer than 3.
        t.emu.resize(3, 1);
        t.emu.resize(10, 1);
        EXPECT_EQ(t.all().substr(0, std::string(text).size()), text);
    }
}

TEST(History, LimitDropsOldestAndShrinksAtRunTime) {
    vt::Config c;
    c.scrollback = 3;
    Term t(10, 2, c);
    // Ten lines on 2 rows push out 1 to 8, and the limit of 3 keeps 6, 7 and 8. Lowering it to 1
    // drops the oldest at once and leaves 8.
    t.feed(numbered(1, 10));
    EXPECT_EQ(t.emu.history_size(), 3u);
    EXPECT_EQ(t.line(-3), "6");
    t.emu.set_scrollback(1);
    EXPECT_EQ(t.emu.history_size(), 1u);
    EXPECT_EQ(t.line(-1), "8");
    t.emu.set_scrollback(0);
    t.feed("\r\n11");
    EXPECT_EQ(t.emu.history_size(), 0u);
}

TEST(Viewport, ScrollClampsAndFollowsContent) {
    Term t(10, 3);
    t.feed(numbered(1, 10));  // history 1..7
    t.emu.scroll_display(2);
    EXPECT_EQ(t.emu.display_offset(), 2u);
    t.emu.scroll_display(100);
    EXPECT_EQ(t.emu.display_offset(), 7u);
    t.emu.scroll_display(-3);
    EXPECT_EQ(t.emu.display_offset(), 4u);  // top visible line is -4: "4"
    // While the view is scrolled back, each line that enters the history raises the offset by one,
    // so the same text stays in view: 4 + 2 = 6.
    t.feed("\r\n11\r\n12");
    EXPECT_EQ(t.emu.display_offset(), 6u);  // still showing "4" at the top
    EXPECT_EQ(t.line(-static_cast<int32_t>(t.emu.display_offset())), "4");
    t.emu.scroll_to_bottom();
    EXPECT_EQ(t.emu.display_offset(), 0u);
}

TEST(Viewport, ScrollToPointMovesTheLeast) {
    struct Case {
        size_t offset_before;
        int32_t line;
        size_t offset_after;
    };
    // At offset d the 3 rows show lines -d to 2 - d. A line above them needs offset -line, one
    // below needs 2 - line, and the result is clamped to 0..7. For {5, 0} that gives 2 - 0 = 2;
    // for {5, 50} it gives -48, which becomes 0.
    const Case cases[] = {
        {0, 1, 0},     // visible
        {0, -1, 1},    // one above the top
        {0, -5, 5},
        {0, -99, 7},   // clamped to the oldest line
        {5, -6, 6},
        {5, -3, 5},    // visible: -5..-3
        {5, 0, 2},     // bring line 0 to the bottom row
        {5, 50, 0},
    };
    for (const auto& c : cases) {
        Term t(10, 3);
        t.feed(numbered(1, 10));
        t.emu.scroll_display(static_cast<int32_t>(c.offset_before));
        t.emu.scroll_to_point({c.line, 0});
        EXPECT_EQ(t.emu.display_offset(), c.offset_after) << c.offset_before << " -> " << c.line;
    }
}

TEST(History, ClearHistoryAndEd3) {
    Term t(10, 3);
    t.feed(numbered(1, 6));
    t.emu.scroll_display(2);
    // The selection starts in the history and ends on the screen, so clearing takes away part of
    // its text and the whole selection has to go.
    t.emu.start_selection(vt::SelectionKind::Simple, {-1, 0}, vt::Side::Left);
    t.emu.update_selection({1, 0}, vt::Side::Right);
    t.emu.clear_history();
    EXPECT_EQ(t.emu.history_size(), 0u);
    EXPECT_EQ(t.emu.display_offset(), 0u);
    EXPECT_FALSE(t.emu.has_selection());
    EXPECT_EQ(t.screen(), lines({"4", "5", "6"}));
    // The line break scrolls "4" into the emptied history, then CSI 3 J removes it and leaves the
    // screen alone.
    t.feed("\r\n7\x1b[3J");
    EXPECT_EQ(t.emu.history_size(), 0u);
    EXPECT_EQ(t.screen(), lines({"5", "6", "7"}));
}

TEST(History, TrailingBlanksAreNotStored) {
    vt::Config c;
    c.scrollback = 1000;
    vt::Emulator e(200, 10, nullptr, c);
    vt::Parser p;
    for (int i = 0; i < 1000; ++i) p.advance(e, "short line\r\n");
    // 1000 line breaks make 1001 rows with the cursor's empty one; 10 stay on screen.
    EXPECT_EQ(e.history_size(), 991u);
    const vt::Emulator& ce = e;
    // "short line" has 10 characters, so none of the 190 blank columns is stored.
    EXPECT_EQ(ce.term().history_.at(0).size(), 10u);
    // Fewer than 64 bytes a row on average; a row kept at its full width would need 200 even at
    // one byte a cell.
    EXPECT_LT(ce.term().history_.bytes(), 991u * 64);
}

}  // namespace

namespace {

// Random rows (colours, attributes, wide characters, marks, links, blanks) read
// back the same from history as they were on screen.
TEST(History, RowsReadBackExactly) {
    std::mt19937 rng(99);
    const char* pieces[] = {"a", "Z", " ", "\xe4\xb8\xad", "e\xcc\x81", "\xc3\xa9", "\x1b[1;3;4m", "\x1b[0m",
                            "\x1b[38;2;1;2;3m", "\x1b[48;5;17m", "\x1b[7m", "\x1b]8;;http://x\x07", "\x1b]8;;\x07",
                            "\x1b[4:3m", "\x1b[5C", "\x1b[3X", "\xf0\x9f\x98\x80", "\x1b[31m", "\x1b[49m",
                            "\x1b[95;105m", "\x1b[38;2;255;254;253;48;5;255m", "\x1b]8;id=7;http://y\x07"};
    Term t(17, 3);
    for (int round = 0; round < 300; ++round) {
        std::string line = "\x1b[3;1H\x1b[0m\x1b]8;;\x07";
        int n = 1 + static_cast<int>(rng() % 14);
        for (int i = 0; i < n; ++i) line += pieces[rng() % std::size(pieces)];
        t.feed(line);
        std::vector<vt::Cell> before;
        t.emu.read_line(2, before);
        std::vector<std::u32string> marks;
        for (uint32_t c = 0; c < 17; ++c) marks.push_back(t.emu.grapheme({2, c}));
        t.feed("\x1b[0m\r\n\r\n\r\n");  // three scrolls: the row is now line -1
        std::vector<vt::Cell> after;
        t.emu.read_line(-1, after);
        ASSERT_EQ(after, before) << "round " << round;
        for (uint32_t c = 0; c < 17; ++c) {
            ASSERT_EQ(t.emu.grapheme({-1, c}), marks[c]) << "round " << round << " column " << c;
            // Reads the row again cell by cell, since cell() and read_line() must agree on
            // history.
            ASSERT_EQ(t.emu.cell({-1, c}), before[c]) << "round " << round << " column " << c;
        }
    }
}

}  // namespace
