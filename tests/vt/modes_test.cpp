// Mode bits and cursor style.
#include <gtest/gtest.h>

#include "vt_test_util.h"

using vt::testing::Term;
namespace m = vt::mode;

namespace {

// One input fed to a fresh terminal and the mode bits expected after it. Bits named in neither
// mask are not checked, so a mask of 0 asks for nothing.
struct ModeCase {
    const char* input;
    uint32_t set;    // bits that must be on
    uint32_t clear;  // bits that must be off
};

// GoogleTest finds this through the namespace of ModeCase and uses it to print the parameter.
// Going through std::string gets the escape bytes printed in escaped form instead of raw to the
// terminal.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.input)); }

class Modes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Modes, Bits) {
    Term t;
    t.feed(GetParam().input);
    // Compared with the whole mask, because a plain nonzero test would pass with just one of
    // several bits on.
    EXPECT_EQ(t.emu.mode() & GetParam().set, GetParam().set);
    EXPECT_EQ(t.emu.mode() & GetParam().clear, 0u);
}

// The first row feeds nothing and so pins the defaults. The last one turns modes on and then sends
// ESC c, which has to bring the defaults back.
const ModeCase kCases[] = {
    {"", m::SHOW_CURSOR | m::LINE_WRAP, m::APP_CURSOR | m::MOUSE_MODE | m::ALT_SCREEN | m::BRACKETED_PASTE},
    {"\x1b[?1h", m::APP_CURSOR, 0},
    {"\x1b[?1h\x1b[?1l", 0, m::APP_CURSOR},
    {"\x1b[?25l", 0, m::SHOW_CURSOR},
    {"\x1b[?9h", m::MOUSE_REPORT_CLICK, 0},
    {"\x1b[?1000h", m::MOUSE_REPORT_CLICK, m::MOUSE_DRAG | m::MOUSE_MOTION},
    {"\x1b[?1002h", m::MOUSE_DRAG, m::MOUSE_REPORT_CLICK},
    {"\x1b[?1003h", m::MOUSE_MOTION, 0},
    {"\x1b[?1003h\x1b[?1003l", 0, m::MOUSE_MODE},
    {"\x1b[?1000;1006h", m::MOUSE_REPORT_CLICK | m::SGR_MOUSE, 0},
    {"\x1b[?1005h\x1b[?1015h", m::UTF8_MOUSE | m::URXVT_MOUSE, 0},
    {"\x1b[?1049h", m::ALT_SCREEN, 0},
    {"\x1b[?47h", m::ALT_SCREEN, 0},
    {"\x1b[?1047h\x1b[?1047l", 0, m::ALT_SCREEN},
    {"\x1b[?1007h", m::ALTERNATE_SCROLL, 0},
    {"\x1b[?2004h", m::BRACKETED_PASTE, 0},
    {"\x1b[?1004h", m::FOCUS_IN_OUT, 0},
    {"\x1b=", m::APP_KEYPAD, 0},
    {"\x1b=\x1b>", 0, m::APP_KEYPAD},
    {"\x1b[?7l", 0, m::LINE_WRAP},
    {"\x1b[4h\x1b[20h\x1b[?6h", m::INSERT | m::LINE_FEED_NEW_LINE | m::ORIGIN, 0},
    {"\x1b[?1h\x1b[?2004h\x1b[?1000h\x1b" "c", m::SHOW_CURSOR, m::APP_CURSOR | m::BRACKETED_PASTE | m::MOUSE_MODE},
};
// The number at the end of a test's name is the index of its row in kCases.
INSTANTIATE_TEST_SUITE_P(All, Modes, ::testing::ValuesIn(kCases));

// Written as literal numbers, so that renumbering a bit fails here even though the tests above
// would still pass.
TEST(ModeValues, MatchWhatTheViewReads) {
    EXPECT_EQ(m::APP_CURSOR, 0x0002u);
    EXPECT_EQ(m::MOUSE_REPORT_CLICK, 0x0008u);
    EXPECT_EQ(m::MOUSE_MOTION, 0x0040u);
    EXPECT_EQ(m::MOUSE_DRAG, 0x2000u);
    // The union of the three tracking bits, 0x0008 | 0x0040 | 0x2000, so one mask tells whether
    // any tracking is on.
    EXPECT_EQ(m::MOUSE_MODE, 0x2048u);
    EXPECT_EQ(m::ALT_SCREEN, 0x1000u);
    EXPECT_EQ(m::ALTERNATE_SCROLL, 0x8000u);
}

TEST(AlternateScreen, KeepsPrimaryAndRestoresCursor) {
    Term t(10, 3);
    t.feed("main\x1b[?1049h\x1b[2;2Halt");
    EXPECT_EQ(t.screen(), vt::testing::lines({"", " alt", ""}));
    t.feed("\x1b[?1049l");
    EXPECT_EQ(t.screen(), vt::testing::lines({"main", "", ""}));
    EXPECT_EQ(t.cursor(), (vt::Point{0, 4}));
    t.feed("\x1b[?1049h");
    EXPECT_EQ(t.screen(), vt::testing::lines({"", "", ""}));  // cleared on entry
}

TEST(AlternateScreen, HasNoHistory) {
    Term t(10, 2);
    // Four lines on 2 rows would leave two in the history of the primary screen; here they are
    // lost, also after switching back.
    t.feed("\x1b[?1049h1\r\n2\r\n3\r\n4");
    EXPECT_EQ(t.emu.history_size(), 0u);
    t.feed("\x1b[?1049l");
    EXPECT_EQ(t.emu.history_size(), 0u);
}

struct StyleCase {
    const char* input;
    vt::CursorStyle expected;
};

TEST(CursorStyle, DefaultDecscusrAndReset) {
    using S = vt::CursorShape;
    // Differs from a blinking block, the usual meaning of parameter 0, so the rows with "0 q" and
    // " q" show that the configured style comes back and not a built-in one.
    const vt::CursorStyle def{S::Underline, true};
    const StyleCase cases[] = {
        {"", def},
        {"\x1b[2 q", {S::Block, false}},
        {"\x1b[1 q", {S::Block, true}},
        {"\x1b[3 q", {S::Underline, true}},
        {"\x1b[4 q", {S::Underline, false}},
        {"\x1b[5 q", {S::Beam, true}},
        {"\x1b[6 q", {S::Beam, false}},
        {"\x1b[6 q\x1b[0 q", def},
        {"\x1b[6 q\x1b[ q", def},
        {"\x1b[?12l\x1b[?12h", def},  // DECSET 12 does not undo the configured blink
        {"\x1b[2 q\x1b" "c", def},
    };
    for (const auto& c : cases) {
        // The style is part of the configuration and has to be set before the terminal is built
        // from it.
        vt::Config config;
        config.cursor_style = def;
        Term t(10, 2, config);
        t.feed(c.input);
        EXPECT_EQ(t.emu.cursor().style, c.expected) << testing::PrintToString(std::string(c.input));
    }
}

TEST(CursorStyle, VisibilityFollowsDectcem) {
    Term t;
    t.feed("\x1b[?25l");
    EXPECT_FALSE(t.emu.cursor().visible);
    t.feed("\x1b[?25h");
    EXPECT_TRUE(t.emu.cursor().visible);
}

}  // namespace
