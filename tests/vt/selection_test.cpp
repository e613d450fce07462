// Selection kinds, ranges, text and how selections follow their content.
#include <gtest/gtest.h>

#include "vt_test_util.h"

using vt::Point;
using vt::SelectionKind;
using vt::Side;
using vt::testing::Term;

namespace {

struct SelCase {
    const char* name;
    SelectionKind kind;
    Point a;
    Side as;
    Point b;
    Side bs;
    std::optional<std::string> text;
};

void PrintTo(const SelCase& c, std::ostream* os) { *os << c.name; }

class SelectionText : public ::testing::TestWithParam<SelCase> {};

// 12 x 4:  "hello world!" wraps into "foo(bar) baz" / "x  中文 y" / "last"
const char* kScreen = "hello world!foo(bar) baz\r\nx  \xe4\xb8\xad\xe6\x96\x87 y  \r\nlast";

TEST_P(SelectionText, Text) {
    const SelCase& c = GetParam();
    Term t(12, 4);
    t.feed(kScreen);
    t.emu.start_selection(c.kind, c.a, c.as);
    t.emu.update_selection(c.b, c.bs);
    EXPECT_EQ(t.emu.selection_to_string(), c.text);
    EXPECT_EQ(t.emu.has_selection(), c.text.has_value());
}

const SelCase kCases[] = {
    {"one cell", SelectionKind::Simple, {0, 0}, Side::Left, {0, 0}, Side::Right, "h"},
    {"same point and side is empty", SelectionKind::Simple, {0, 3}, Side::Left, {0, 3}, Side::Left, std::nullopt},
    {"right half to next left half is empty", SelectionKind::Simple, {0, 3}, Side::Right, {0, 4}, Side::Left,
     std::nullopt},
    {"backwards", SelectionKind::Simple, {0, 4}, Side::Right, {0, 0}, Side::Left, "hello"},
    {"across a wrapped row joins without newline", SelectionKind::Simple, {0, 6}, Side::Left, {1, 2}, Side::Right,
     "world!foo"},
    {"unwrapped rows join with newline, trailing blanks trimmed", SelectionKind::Simple, {1, 9}, Side::Left,
     {2, 11}, Side::Right, "baz\nx  \xe4\xb8\xad\xe6\x96\x87 y"},
    {"wide char selected whole from its spacer", SelectionKind::Simple, {2, 4}, Side::Left, {2, 4}, Side::Right,
     "\xe4\xb8\xad"},
    {"semantic word", SelectionKind::Semantic, {0, 1}, Side::Left, {0, 1}, Side::Left, "hello"},
    {"semantic stops at parentheses", SelectionKind::Semantic, {1, 5}, Side::Left, {1, 5}, Side::Left, "bar"},
    {"semantic extends across the wrap", SelectionKind::Semantic, {1, 0}, Side::Left, {1, 0}, Side::Left,
     "world!foo"},
    {"semantic on a separator is that cell", SelectionKind::Semantic, {1, 3}, Side::Left, {1, 3}, Side::Left, "("},
    {"lines take the whole logical line", SelectionKind::Lines, {1, 4}, Side::Left, {1, 4}, Side::Left,
     "hello world!foo(bar) baz"},
    {"lines over two logical lines", SelectionKind::Lines, {0, 0}, Side::Left, {2, 0}, Side::Left,
     "hello world!foo(bar) baz\nx  \xe4\xb8\xad\xe6\x96\x87 y"},
};
INSTANTIATE_TEST_SUITE_P(All, SelectionText, ::testing::ValuesIn(kCases));

TEST(SelectionRange, BlockAndSimpleContainment) {
    const vt::SelectionRange simple{{0, 2}, {2, 5}, false};
    const vt::SelectionRange block{{0, 2}, {2, 5}, true};
    struct Case {
        Point p;
        bool in_simple, in_block;
    };
    const Case cases[] = {
        {{0, 1}, false, false}, {{0, 2}, true, true}, {{0, 9}, true, false}, {{1, 0}, true, false},
        {{1, 4}, true, true},   {{2, 0}, true, false}, {{2, 5}, true, true}, {{2, 6}, false, false},
        {{3, 0}, false, false}, {{-1, 3}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(simple.contains(c.p), c.in_simple) << c.p.line << "," << c.p.column;
        EXPECT_EQ(block.contains(c.p), c.in_block) << c.p.line << "," << c.p.column;
    }
}

TEST(Selection, FollowsContentIntoHistoryAndIsClearedWhenItLeaves) {
    vt::Config c;
    c.scrollback = 2;
    Term t(10, 2, c);
    t.feed("aa\r\nbb");
    t.emu.start_selection(SelectionKind::Simple, {1, 0}, Side::Left);
    t.emu.update_selection({1, 1}, Side::Right);
    t.feed("\r\ncc");
    ASSERT_TRUE(t.emu.selection_range());
    EXPECT_EQ(t.emu.selection_range()->start, (Point{0, 0}));
    EXPECT_EQ(t.emu.selection_to_string(), "bb");
    t.feed("\r\ndd\r\nee");
    EXPECT_EQ(t.emu.selection_range()->start, (Point{-2, 0}));
    EXPECT_EQ(t.emu.selection_to_string(), "bb");
    t.feed("\r\nff");  // "bb" drops out of the 2-line history
    EXPECT_FALSE(t.emu.selection_range());
}

TEST(Selection, ClearedByResizeAndReset) {
    for (int which = 0; which < 2; ++which) {
        Term t(10, 2);
        t.feed("abc");
        t.emu.start_selection(SelectionKind::Lines, {0, 0}, Side::Left);
        ASSERT_TRUE(t.emu.has_selection());
        if (which == 0) t.emu.resize(12, 3);
        else t.feed("\x1b" "c");
        EXPECT_FALSE(t.emu.has_selection());
    }
}

TEST(Selection, SelectAllCoversHistoryAndScreen) {
    Term t(5, 2);
    t.feed("1\r\n2\r\n3\r\n4");
    t.emu.select_all();
    auto r = t.emu.selection_range();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start, (Point{-2, 0}));
    EXPECT_EQ(r->end, (Point{1, 4}));
    EXPECT_EQ(t.emu.selection_to_string(), "1\n2\n3\n4");
    Term fresh(5, 2);
    fresh.emu.select_all();
    EXPECT_EQ(fresh.emu.selection_range()->start, (Point{0, 0}));
}

}  // namespace
