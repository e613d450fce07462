// SGR sequences -> the attributes of the next written cell.
#include <gtest/gtest.h>

#include "vt_test_util.h"

using vt::ColorRef;
using vt::testing::Term;
namespace f = vt::flags;

namespace {

struct SgrCase {
    const char* sgr;
    uint16_t flags;
    ColorRef fg;
    ColorRef bg;
};

void PrintTo(const SgrCase& c, std::ostream* os) { *os << "CSI " << c.sgr << " m"; }

const ColorRef FG = ColorRef::make_named(vt::named::Foreground);
const ColorRef BG = ColorRef::make_named(vt::named::Background);

class Sgr : public ::testing::TestWithParam<SgrCase> {};

TEST_P(Sgr, Attributes) {
    const SgrCase& c = GetParam();
    Term t;
    t.feed(std::string("\x1b[") + c.sgr + "mx");
    vt::Cell cell = t.emu.cell({0, 0});
    EXPECT_EQ(cell.flags, c.flags);
    EXPECT_EQ(cell.fg, c.fg);
    EXPECT_EQ(cell.bg, c.bg);
}

const SgrCase kCases[] = {
    {"", 0, FG, BG},
    {"1;2;3;4;7;8;9", f::BOLD | f::DIM | f::ITALIC | f::UNDERLINE | f::INVERSE | f::HIDDEN | f::STRIKEOUT, FG, BG},
    {"1;2;22", 0, FG, BG},
    {"3;23;7;27;8;28;9;29", 0, FG, BG},
    {"21", f::DOUBLE_UNDERLINE, FG, BG},
    {"4;24", 0, FG, BG},
    {"4:0", 0, FG, BG},
    {"4:1", f::UNDERLINE, FG, BG},
    {"4:2", f::DOUBLE_UNDERLINE, FG, BG},
    {"4:3", f::UNDERCURL, FG, BG},
    {"4:4", f::DOTTED_UNDERLINE, FG, BG},
    {"4:5", f::DASHED_UNDERLINE, FG, BG},
    {"4:3;4", f::UNDERLINE, FG, BG},
    {"31;42", 0, ColorRef::make_named(1), ColorRef::make_named(2)},
    {"1;31", f::BOLD, ColorRef::make_named(1), BG},  // bold never brightens
    {"97;107", 0, ColorRef::make_named(15), ColorRef::make_named(15)},
    {"90;100", 0, ColorRef::make_named(8), ColorRef::make_named(8)},
    {"31;39;41;49", 0, FG, BG},
    {"38;5;1", 0, ColorRef::make_indexed(1), BG},  // indexed even below 16
    {"48;5;200", 0, FG, ColorRef::make_indexed(200)},
    {"38;2;1;2;3", 0, ColorRef::make_rgb(1, 2, 3), BG},
    {"38:2::10:20:30", 0, ColorRef::make_rgb(10, 20, 30), BG},
    {"38:2:10:20:30", 0, ColorRef::make_rgb(10, 20, 30), BG},
    {"48:5:7", 0, FG, ColorRef::make_indexed(7)},
    {"38;2;1;2;3;1", f::BOLD, ColorRef::make_rgb(1, 2, 3), BG},
    {"53;55;58;5;3;59;1", f::BOLD, FG, BG},  // overline and underline colour ignored, 58's arguments skipped
    {"58:2::1:2:3;3", f::ITALIC, FG, BG},
    {"38;5", 0, FG, BG},
    {"5;6;25", 0, FG, BG},
    {"31;0", 0, FG, BG},
};
INSTANTIATE_TEST_SUITE_P(All, Sgr, ::testing::ValuesIn(kCases));

// The parser reuses one parameter store for every sequence: values and ':'
// marks of a longer sequence before must not show through in the next one.
TEST(SgrParams, NothingCarriesOverFromTheSequenceBefore) {
    struct Case {
        const char* before;
        const char* sgr;
        uint16_t flags;
        ColorRef fg;
    };
    const Case cases[] = {
        {"\x1b[38:2::10:20:30m", "0;4;3", f::UNDERLINE | f::ITALIC, FG},  // ';' after an earlier ':' at that index
        {"\x1b[38;2;1;2;3m", "0;38;5", 0, FG},                          // missing index is not the old 2
        {"\x1b[1;2;3;4;5;6;7;8;9;1;2;3;4;5;6;7;8;9;1;2;3;4;5;6;7;8;9;1;2;3;4;5;6;7;8;9m", "0;;1", f::BOLD, FG},
        {"\x1b[1;38;5;200m", "0;38;5;", 0, ColorRef::make_indexed(0)},  // empty index reads as 0
    };
    for (const Case& c : cases) {
        Term t;
        t.feed(std::string(c.before) + "\x1b[" + c.sgr + "mx");
        const vt::Cell cell = t.emu.cell({0, 0});
        EXPECT_EQ(cell.flags, c.flags) << c.sgr;
        EXPECT_EQ(cell.fg, c.fg) << c.sgr;
    }
    Term t;
    t.feed("\x1b[5;10H\x1b[;H");
    EXPECT_EQ(t.cursor(), (vt::Point{0, 0}));
}

}  // namespace
