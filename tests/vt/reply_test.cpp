// Queries and the bytes they answer with.
#include <gtest/gtest.h>

#include "vt_test_util.h"

using vt::testing::Term;

namespace {

struct ReplyCase {
    const char* input;
    const char* reply;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.input)); }

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, Bytes) {
    Term t(80, 24);
    t.emu.set_cell_pixel_size(9, 18);
    t.feed(GetParam().input);
    EXPECT_EQ(t.replies, GetParam().reply);
}

const ReplyCase kCases[] = {
    {"\x1b[c", "\x1b[?62;22c"},
    {"\x1b[0c", "\x1b[?62;22c"},
    {"\x1b[>c", "\x1b[>0;10;1c"},
    {"\x1b[5n", "\x1b[0n"},
    {"\x1b[6n", "\x1b[1;1R"},
    {"\x1b[5;7H\x1b[6n", "\x1b[5;7R"},
    {"\x1b[3;10r\x1b[?6h\x1b[2;4H\x1b[6n", "\x1b[2;4R"},  // relative to the region in origin mode
    // ... and to the left margin too
    {"\x1b[?69h\x1b[5;40s\x1b[3;10r\x1b[?6h\x1b[2;4H\x1b[6n", "\x1b[2;4R"},
    {"\x1b[?69h\x1b[5;40s\x1b[2;9H\x1b[6n", "\x1b[2;9R"},
    {"\x1b[?69h\x1b[?69$p\x1b[?45$p", "\x1b[?69;1$y\x1b[?45;2$y"},
    {"\x1b[?45h\x1b[?69l\x1b[?69$p\x1b[?45$p", "\x1b[?69;2$y\x1b[?45;1$y"},
    // A soft reset turns both off, as xterm does.
    {"\x1b[?45h\x1b[?69h\x1b[!p\x1b[?69$p\x1b[?45$p", "\x1b[?69;2$y\x1b[?45;2$y"},
    {"\x1b[?1h\x1b[?1$p", "\x1b[?1;1$y"},
    {"\x1b[?2004$p", "\x1b[?2004;2$y"},
    {"\x1b[?25$p", "\x1b[?25;1$y"},
    {"\x1b[?9999$p", "\x1b[?9999;0$y"},
    {"\x1b[4h\x1b[4$p", "\x1b[4;1$y"},
    {"\x1b]10;?\x07", "\x1b]10;rgb:e5e5/e5e5/e5e5\x07"},
    {"\x1b]11;#102030\x1b\\\x1b]11;?\x1b\\", "\x1b]11;rgb:1010/2020/3030\x1b\\"},
    {"\x1b]12;?\x07", "\x1b]12;rgb:e5e5/e5e5/e5e5\x07"},
    {"\x1b]4;1;?;196;?\x07", "\x1b]4;1;rgb:cdcd/0000/0000\x07\x1b]4;196;rgb:ffff/0000/0000\x07"},
    {"\x1b[18t", "\x1b[8;24;80t"},
    {"\x1b[14t", "\x1b[4;432;720t"},
    // Never echoed: title reports and clipboard reads.
    {"\x1b]2;x\x07\x1b[21t\x1b[20t", ""},
    {"\x1b]52;c;?\x07", ""},
};
INSTANTIATE_TEST_SUITE_P(All, Replies, ::testing::ValuesIn(kCases));

}  // namespace
