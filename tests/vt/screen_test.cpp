// Sequences -> screen text and cursor, grouped by feature.
#include <gtest/gtest.h>

#include "vt_test_util.h"

using vt::testing::lines;
using vt::testing::Term;

namespace {

struct ScreenCase {
    const char* name;
    std::string input;
    std::string screen;  // 10 x 4
    int32_t row;
    uint32_t col;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class Screen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(Screen, Dump) {
    const ScreenCase& c = GetParam();
    Term t(10, 4);
    t.feed(c.input);
    EXPECT_EQ(t.screen(), c.screen);
    EXPECT_EQ(t.cursor(), (vt::Point{c.row, c.col}));
}

const ScreenCase kText[] = {
    {"plain", "ab\r\ncd", lines({"ab", "cd", "", ""}), 1, 2},
    {"deferred wrap stays on the last column", "0123456789", lines({"0123456789", "", "", ""}), 0, 9},
    {"wraps on the next character", "0123456789x", lines({"0123456789", "x", "", ""}), 1, 1},
    {"CR clears the pending wrap", "0123456789\rZ", lines({"Z123456789", "", "", ""}), 0, 1},
    {"no autowrap overwrites the margin", "\x1b[?7l0123456789xyz", lines({"012345678z", "", "", ""}), 0, 9},
    {"scrolls at the bottom", "1\r\n2\r\n3\r\n4\r\n5", lines({"2", "3", "4", "5"}), 3, 1},
    {"LNM makes LF a newline", "\x1b[20hab\ncd", lines({"ab", "cd", "", ""}), 1, 2},
    {"BS and overwrite", "abc\b\bX", lines({"aXc", "", "", ""}), 0, 2},
    {"tab stops every 8", "a\tb", lines({"a       b", "", "", ""}), 0, 9},
    {"HTS / TBC", "\x1b[3g\x1b[4G\x1bH\r\tx", lines({"   x", "", "", ""}), 0, 4},
    {"CBT", "\x1b[10G\x1b[Zx", lines({"        x", "", "", ""}), 0, 9},
    {"wide char", "\xe4\xb8\xad" "a", lines({"\xe4\xb8\xad" "a", "", "", ""}), 0, 3},
    {"wide char at the margin wraps", "012345678\xe4\xb8\xad", lines({"012345678", "\xe4\xb8\xad", "", ""}), 1, 2},
    {"combining mark stays with its base", "e\xcc\x81x", lines({"e\xcc\x81x", "", "", ""}), 0, 2},
    {"ZWJ joins the next character", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9!",
     lines({"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9!", "", "", ""}), 0, 3},
    {"invalid UTF-8 becomes U+FFFD", "a\xff" "b\xe4\xb8" "c",
     lines({"a\xef\xbf\xbd" "b\xef\xbf\xbd" "c", "", "", ""}), 0, 5},
    {"overwriting half a wide char blanks the other", "\xe4\xb8\xad\rx", lines({"x", "", "", ""}), 0, 1},
    {"DEC special graphics", "\x1b(0lqk\x1b(Bq", lines({"\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90q", "", "", ""}), 0, 4},
    {"SO / SI switch to G1", "\x1b)0\x0eq\x0fq", lines({"\xe2\x94\x80q", "", "", ""}), 0, 2},
    {"C1 code points are not printed", "a\xc2\x85" "b", lines({"ab", "", "", ""}), 0, 2},
};
INSTANTIATE_TEST_SUITE_P(Text, Screen, ::testing::ValuesIn(kText));

const ScreenCase kMotion[] = {
    {"CUP is 1-based and clamps", "\x1b[2;3Hx\x1b[99;99Hy", lines({"", "  x", "", "         y"}), 3, 9},
    {"HVP", "\x1b[3;2fx", lines({"", "", " x", ""}), 2, 2},
    {"CUU CUD CUF CUB", "\x1b[3;5H\x1b[2Aa\x1b[B\x1b[2Cb\x1b[4Dc", lines({"    a", "    c  b", "", ""}), 1, 5},
    {"CNL CPL", "ab\x1b[2Ex\x1b[Fy", lines({"ab", "y", "x", ""}), 1, 1},
    {"CHA VPA", "\x1b[5Gx\x1b[3dy", lines({"    x", "", "     y", ""}), 2, 6},
    {"HPR VPR", "\x1b[2ax\x1b[2ey", lines({"  x", "", "   y", ""}), 2, 4},
    {"DECSC / DECRC", "ab\x1b" "7\x1b[4;4Hx\x1b" "8y", lines({"aby", "", "", "   x"}), 0, 3},
    {"CSI s / CSI u", "ab\x1b[s\x1b[3;3Hx\x1b[uy", lines({"aby", "", "  x", ""}), 0, 3},
    {"RI at the top scrolls down", "a\x1b[H\x1bMb", lines({"b", "a", "", ""}), 0, 1},
    {"IND and NEL", "a\x1b" "Db\x1b" "Ec", lines({"a", " b", "c", ""}), 2, 1},
    {"DECOM homes into the region", "\x1b[2;3r\x1b[?6h\x1b[Hx\x1b[9;1Hy", lines({"", "x", "y", ""}), 2, 1},
};
INSTANTIATE_TEST_SUITE_P(Motion, Screen, ::testing::ValuesIn(kMotion));

const ScreenCase kEditing[] = {
    {"EL 0/1/2", "abcdef\x1b[3D\x1b[K\r\n123456\x1b[3D\x1b[1K\r\nxyz\x1b[2K",
     lines({"abc", "    56", "", ""}), 2, 3},
    {"ED 0", "aaa\r\nbbb\r\nccc\x1b[2;2H\x1b[J", lines({"aaa", "b", "", ""}), 1, 1},
    {"ED 1", "aaa\r\nbbb\r\nccc\x1b[2;2H\x1b[1J", lines({"", "  b", "ccc", ""}), 1, 1},
    {"ED 2 keeps the cursor", "aaa\r\nbbb\x1b[2J", lines({"", "", "", ""}), 1, 3},
    {"ICH", "abcdef\x1b[3G\x1b[2@", lines({"ab  cdef", "", "", ""}), 0, 2},
    {"ICH pushes text off the edge", "0123456789\x1b[1G\x1b[3@", lines({"   0123456", "", "", ""}), 0, 0},
    {"DCH", "abcdef\x1b[2G\x1b[2P", lines({"adef", "", "", ""}), 0, 1},
    {"ECH", "abcdef\x1b[2G\x1b[3X", lines({"a   ef", "", "", ""}), 0, 1},
    // A row scrolled off comes back blank after erases that left text right of them.
    {"ECH then scroll", "abcdefgh\x1b[2G\x1b[3X\r\n\r\n\r\n\nz", lines({"", "", "", "z"}), 3, 1},
    {"EL, text, scroll", "abcdefgh\x1b[4G\x1b[K\x1b[7GX\r\n\r\n\r\n\nz", lines({"", "", "", "z"}), 3, 1},
    {"IL inside the region", "1\r\n2\r\n3\r\n4\x1b[2;1H\x1b[L", lines({"1", "", "2", "3"}), 1, 0},
    {"DL", "1\r\n2\r\n3\r\n4\x1b[2;1H\x1b[2M", lines({"1", "4", "", ""}), 1, 0},
    {"IL outside the region does nothing", "1\r\n2\r\n3\r\n4\x1b[1;2r\x1b[4;1H\x1b[L", lines({"1", "2", "3", "4"}), 3, 0},
    {"REP", "ab\x1b[3b", lines({"abbbb", "", "", ""}), 0, 5},
    {"SU SD", "1\r\n2\r\n3\r\n4\x1b[S", lines({"2", "3", "4", ""}), 3, 1},
    {"SD", "1\r\n2\r\n3\r\n4\x1b[2T", lines({"", "", "1", "2"}), 3, 1},
    {"scroll region", "\x1b[2;3r\x1b[3;1Ha\nb\nc", lines({"", " b", "  c", ""}), 2, 3},
    {"scroll region keeps outside rows", "top\x1b[2;3r\x1b[2;1H1\r\n2\r\n3", lines({"top", "2", "3", ""}), 2, 1},
    {"IRM inserts", "abc\x1b[1G\x1b[4hX\x1b[4lY", lines({"XYbc", "", "", ""}), 0, 2},
    {"DECALN", "\x1b#8", lines({"EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE"}), 0, 0},
    {"RIS clears", "abc\x1b" "c", lines({"", "", "", ""}), 0, 0},
    {"DECSTR keeps the screen", "abc\x1b[4h\x1b[!pX", lines({"abcX", "", "", ""}), 0, 4},
};
INSTANTIATE_TEST_SUITE_P(Editing, Screen, ::testing::ValuesIn(kEditing));

TEST(ScreenEdge, WideCharInOneColumnGridDoesNotHang) {
    Term t(1, 2);
    t.feed("\xe4\xb8\xad\xe4\xb8\xad" "a\xe4\xb8\xad" "b");
    EXPECT_EQ(t.screen(), lines({"a", "b"}));
}

TEST(ScreenEdge, WrapMarksTheRowsLastCell) {
    Term t(4, 3);
    t.feed("abcdef\r\nxy");
    EXPECT_TRUE(t.emu.cell({0, 3}).flags & vt::flags::WRAPLINE);
    EXPECT_FALSE(t.emu.cell({1, 3}).flags & vt::flags::WRAPLINE);
    EXPECT_TRUE(t.emu.is_wrapped(0));
    EXPECT_FALSE(t.emu.is_wrapped(1));
}

// A wrapped row whose last two columns hold a wide character stays wrapped when the
// character's first half is written over (its spacer, the row's last cell, is blanked):
// the wrap mark belongs to the row. Each way of printing takes its own path.
TEST(ScreenEdge, RowStaysWrappedWhenItsLastWideCharacterIsSplit) {
    const struct {
        const char* name;
        const char* text;
        bool bytewise;
    } cases[] = {
        {"ascii", "e", false},
        {"ascii run", "ef", false},
        {"non-ascii", "\xc3\xa9", false},
        {"non-ascii byte by byte", "\xc3\xa9", true},
        {"non-ascii and a mark", "e\xcc\x81", false},
        {"wide", "\xe6\x96\x87", false},  // its own spacer then takes the last cell
    };
    for (const auto& c : cases) {
        Term t(6, 3);
        t.feed("abcd\xe4\xb8\xadxy\x1b[1;5H");
        ASSERT_TRUE(t.emu.is_wrapped(0)) << c.name;
        if (c.bytewise) {
            for (const char* p = c.text; *p; ++p) t.feed(std::string_view(p, 1));
        } else {
            t.feed(c.text);
        }
        EXPECT_TRUE(t.emu.is_wrapped(0)) << c.name;
        EXPECT_EQ(t.line(0), c.text[0] == '\xe6' ? "abcd\xe6\x96\x87" : "abcd" + std::string(c.text)) << c.name;
    }
}

TEST(ScreenEdge, WideCharAtMarginLeavesLeadingSpacer) {
    Term t(4, 3);
    t.feed("abc\xe4\xb8\xad");
    EXPECT_TRUE(t.emu.cell({0, 3}).flags & vt::flags::LEADING_WIDE_CHAR_SPACER);
    EXPECT_TRUE(t.emu.cell({1, 0}).flags & vt::flags::WIDE_CHAR);
    EXPECT_TRUE(t.emu.cell({1, 1}).flags & vt::flags::WIDE_CHAR_SPACER);
}

TEST(ScreenEdge, BackColourErase) {
    Term t(4, 2);
    t.feed("\x1b[44m\x1b[2J\x1b[41mab\x1b[K");
    EXPECT_EQ(t.emu.cell({1, 0}).bg, vt::ColorRef::make_named(4));
    EXPECT_EQ(t.emu.cell({0, 3}).bg, vt::ColorRef::make_named(1));
    EXPECT_EQ(t.emu.cell({0, 3}).ch, 0u);
}

TEST(ScreenEdge, BellRaisesAnEvent) {
    Term t;
    t.feed("a\x07" "b\x07");
    EXPECT_EQ(t.events.bells, 2);
    EXPECT_GE(t.events.wakeups, 1);
}

}  // namespace

namespace {

TEST(ScreenEdge, MarksMoveWithTheirCellsOnInsertAndDelete) {
    struct Case {
        const char* input;
        const char* line;
    };
    const Case cases[] = {
        {"ab\xcc\x81" "c\x1b[1G\x1b[2@", "  ab\xcc\x81" "c"},
        {"ab\xcc\x81" "cd\x1b[2G\x1b[P", "acd"},
        {"ab\xcc\x81" "cd\x1b[1G\x1b[P", "b\xcc\x81" "cd"},
        {"0123456x\xcc\x81" "9\x1b[1G\x1b[2@", "  0123456x\xcc\x81"},
        {"01234567x\xcc\x81\x1b[1G\x1b[2@", "  01234567"},
    };
    for (const auto& c : cases) {
        Term t(10, 2);
        t.feed(c.input);
        EXPECT_EQ(t.line(0), c.line) << testing::PrintToString(std::string(c.input));
    }
}

TEST(ScreenEdge, SelectionKeepsCombiningMarks) {
    Term t(10, 2);
    t.feed("e\xcc\x81t\xc3\xa9 x");
    t.emu.start_selection(vt::SelectionKind::Semantic, {0, 0}, vt::Side::Left);
    EXPECT_EQ(t.emu.selection_to_string(), "e\xcc\x81t\xc3\xa9");
}

}  // namespace

namespace {

// Every wide character keeps its spacer right after it, and no spacer is left without one.
std::string wide_pairs_broken(const vt::Emulator& emu) {
    for (uint32_t l = 0; l < emu.screen_lines(); ++l) {
        for (uint32_t c = 0; c < emu.columns(); ++c) {
            const uint16_t f = emu.cell({static_cast<int32_t>(l), c}).flags;
            const uint16_t next = c + 1 < emu.columns() ? emu.cell({static_cast<int32_t>(l), c + 1}).flags : 0;
            const uint16_t prev = c > 0 ? emu.cell({static_cast<int32_t>(l), c - 1}).flags : 0;
            if ((f & vt::flags::WIDE_CHAR) && !(next & vt::flags::WIDE_CHAR_SPACER))
                return "wide character without spacer at " + std::to_string(l) + "," + std::to_string(c);
            if ((f & vt::flags::WIDE_CHAR_SPACER) && !(prev & vt::flags::WIDE_CHAR))
                return "spacer without wide character at " + std::to_string(l) + "," + std::to_string(c);
        }
    }
    return "";
}

TEST(Margins, WideCharactersCutByAMarginLoseBothHalves) {
    const std::string wide = "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad";  // 6 x 2 cells
    const char* edits[] = {
        "\x1b[2 @",  "\x1b[3 A",   "\x1b[1;5H\x1b[2'}", "\x1b[1;5H\x1b[2'~", "\x1b[S", "\x1b[T",
        "\x1b[1;6H\x1b[L", "\x1b[1;6H\x1b[M", "\x1b[1;5H\x1b[3@", "\x1b[1;5H\x1b[3P", "\x1b[1;6H\x1b[P",
    };
    for (const char* edit : edits) {
        Term t(12, 3);
        // Margins at columns 3..8 (1-based 4..9) cut the wide characters at 2..3 and 8..9.
        t.feed(wide + "\r\n" + wide + "\r\n" + wide + "\x1b[?69h\x1b[4;9s" + edit);
        EXPECT_EQ(wide_pairs_broken(t.emu), "") << testing::PrintToString(std::string(edit));
    }
}

TEST(Margins, TextWrappedBetweenMarginsIsNotOneLogicalLine) {
    Term t(10, 3);
    t.feed("\x1b[?69h\x1b[2;6s\x1b[1;2Habcdefgh");
    EXPECT_EQ(t.screen(), lines({" abcde", " fgh", ""}));
    EXPECT_FALSE(t.emu.is_wrapped(0));  // selection and search do not join the rows
    t.feed("\x1b[?69l\x1b[3;1H0123456789ab");
    EXPECT_TRUE(t.emu.is_wrapped(1));
}

TEST(Margins, MarksMoveWithTheirCellsWhenColumnsAndLinesShift) {
    Term t(10, 3);
    t.feed("abc\xcc\x81" "defgh\r\n" "xyz\xcc\x81\x1b[?69h\x1b[2;6s\x1b[1;3H");
    t.feed("\x1b[1 @");  // SL: columns 1..5 of every line move left by one
    EXPECT_EQ(t.line(0), "ac\xcc\x81" "def gh");
    EXPECT_EQ(t.line(1), "xz\xcc\x81");
    t.feed("\x1b[S");  // SU between the margins: line 1's cells move up, marks with them
    EXPECT_EQ(t.line(0), "az\xcc\x81    gh");
    EXPECT_EQ(t.line(1), "x");
}

TEST(SelectiveErase, ProtectionIsACellFlagThatSgrLeavesAlone) {
    Term t(10, 2);
    t.feed("\x1b[1\"q\x1b[0;1mA\x1b[mB\x1b[0\"qC");
    EXPECT_TRUE(t.emu.cell({0, 0}).flags & vt::flags::PROTECTED);
    EXPECT_TRUE(t.emu.cell({0, 1}).flags & vt::flags::PROTECTED);
    EXPECT_FALSE(t.emu.cell({0, 2}).flags & vt::flags::PROTECTED);
    t.feed("\x1b[2J");  // ED erases protected cells too, and what is erased is unprotected
    EXPECT_EQ(t.emu.cell({0, 0}).flags & vt::flags::PROTECTED, 0);
}

}  // namespace
