// Mouse reports as xterm writes them ("Mouse Tracking" in xterm's control sequences):
// every action, button and modifier in each of the four encodings.

#include "terminal-view/input/mouse_reports.h"

#include <gtest/gtest.h>

#include "show_bytes.h"
#include "vt/types.h"

namespace korvid {
namespace {

using korvid::testing::show;

constexpr auto Press = MouseAction::Press;
constexpr auto Release = MouseAction::Release;
constexpr auto Motion = MouseAction::Motion;
// These are bits of the button code, so they can be combined with each other and added to a button
// without changing it.
constexpr uint8_t alt = mouse_modifier::alt, ctrl = mouse_modifier::control;

// One report and the bytes expected for it in each encoding. The report's column and row count
// from 0, while the written positions count from 1.
struct Case {
    MouseReport report;
    std::string normal, utf8, sgr, urxvt;
};

TEST(MouseReports, EveryEncoding) {
    using namespace mouse_button;
    // The byte forms write button + 32, column + 33 and row + 33 as characters: right at 79, 23
    // gives 34, 112 and 56, which are the double quote, "p" and "8". SGR writes the plain button,
    // 2;80;24, and urxvt adds 32 to the button alone, 34;80;24. At column 300 the UTF-8 form
    // writes 333, or 0x14D, as C5 8D, while the normal form stops at 255.
    const Case cases[] = {
        // Presses name their button; positions count from 1 and, in the byte forms, from 32.
        {{Press, left, 0, 0, 0}, "\x1b[M !!", "\x1b[M !!", "\x1b[<0;1;1M", "\x1b[32;1;1M"},
        {{Press, middle, 0, 4, 2}, "\x1b[M!%#", "\x1b[M!%#", "\x1b[<1;5;3M", "\x1b[33;5;3M"},
        {{Press, right, 0, 79, 23}, "\x1b[M\"p8", "\x1b[M\"p8", "\x1b[<2;80;24M", "\x1b[34;80;24M"},
        // Modifiers: 8 Alt, 16 Ctrl.
        {{Press, left, alt, 0, 0}, "\x1b[M(!!", "\x1b[M(!!", "\x1b[<8;1;1M", "\x1b[40;1;1M"},
        {{Press, right, ctrl, 9, 4}, "\x1b[M2*%", "\x1b[M2*%", "\x1b[<18;10;5M", "\x1b[50;10;5M"},
        {{Press, middle, uint8_t(ctrl | alt), 0, 0},
         "\x1b[M9!!",
         "\x1b[M9!!",
         "\x1b[<25;1;1M",
         "\x1b[57;1;1M"},
        // A release names its button only in SGR (final m); elsewhere it is button 3.
        {{Release, left, 0, 0, 0}, "\x1b[M#!!", "\x1b[M#!!", "\x1b[<0;1;1m", "\x1b[35;1;1M"},
        {{Release, middle, 0, 4, 2}, "\x1b[M#%#", "\x1b[M#%#", "\x1b[<1;5;3m", "\x1b[35;5;3M"},
        {{Release, right, ctrl, 9, 4}, "\x1b[M3*%", "\x1b[M3*%", "\x1b[<18;10;5m", "\x1b[51;10;5M"},
        // Motion adds 32: with a button held (1002, 1003), or with none (3, in 1003).
        {{Motion, left, 0, 2, 1}, "\x1b[M@#\"", "\x1b[M@#\"", "\x1b[<32;3;2M", "\x1b[64;3;2M"},
        {{Motion, middle, 0, 2, 1}, "\x1b[MA#\"", "\x1b[MA#\"", "\x1b[<33;3;2M", "\x1b[65;3;2M"},
        {{Motion, right, alt, 2, 1}, "\x1b[MJ#\"", "\x1b[MJ#\"", "\x1b[<42;3;2M", "\x1b[74;3;2M"},
        {{Motion, none, 0, 2, 1}, "\x1b[MC#\"", "\x1b[MC#\"", "\x1b[<35;3;2M", "\x1b[67;3;2M"},
        {{Motion, none, ctrl, 2, 1}, "\x1b[MS#\"", "\x1b[MS#\"", "\x1b[<51;3;2M", "\x1b[83;3;2M"},
        // The wheel: 64 up, 65 down, pressed only.
        {{Press, wheel_up, 0, 0, 0}, "\x1b[M`!!", "\x1b[M`!!", "\x1b[<64;1;1M", "\x1b[96;1;1M"},
        {{Press, wheel_down, ctrl, 1, 1}, "\x1b[Mq\"\"", "\x1b[Mq\"\"", "\x1b[<81;2;2M", "\x1b[113;2;2M"},
        // Positions: one byte up to 95 in every byte form; UTF-8 writes 96 and on in two.
        {{Press, left, 0, 94, 0}, "\x1b[M \x7f!", "\x1b[M \x7f!", "\x1b[<0;95;1M", "\x1b[32;95;1M"},
        {{Press, left, 0, 95, 0}, "\x1b[M \x80!", "\x1b[M \xc2\x80!", "\x1b[<0;96;1M", "\x1b[32;96;1M"},
        {{Press, left, 0, 0, 222}, "\x1b[M !\xff", "\x1b[M !\xc3\xbf", "\x1b[<0;1;223M", "\x1b[32;1;223M"},
        // Past what the encoding can write: the farthest it can (223 a byte, 2015 in UTF-8).
        {{Press, left, 0, 300, 0}, "\x1b[M \xff!", "\x1b[M \xc5\x8d!", "\x1b[<0;301;1M", "\x1b[32;301;1M"},
        {{Motion, left, 0, 2014, 3000},
         "\x1b[M@\xff\xff",
         "\x1b[M@\xdf\xbf\xdf\xbf",
         "\x1b[<32;2015;3001M",
         "\x1b[64;2015;3001M"},
    };
    for (const auto& c : cases) {
        // The cases run through the same four checks, so the trace is what tells which report
        // failed; the action is cast to print as a number.
        SCOPED_TRACE("action " + std::to_string(int(c.report.action)) + " button " +
                     std::to_string(c.report.button) + " at " + std::to_string(c.report.column) + "," +
                     std::to_string(c.report.row));
        // Normal and Utf8 agree as long as each value stays below 128, which means positions up to
        // 95. Beyond that the normal form writes one raw byte and its output is no longer valid
        // UTF-8.
        EXPECT_EQ(show(encode_mouse(c.report, MouseEncoding::Normal)), show(c.normal));
        EXPECT_EQ(show(encode_mouse(c.report, MouseEncoding::Utf8)), show(c.utf8));
        EXPECT_EQ(show(encode_mouse(c.report, MouseEncoding::Sgr)), show(c.sgr));
        // The decimal forms have no upper limit within these cases: row 3000 is written as 3001
        // here and in SGR, where both byte forms have to clamp it.
        EXPECT_EQ(show(encode_mouse(c.report, MouseEncoding::Urxvt)), show(c.urxvt));
    }
}

TEST(MouseReports, WheelNotch) {
    struct WheelCase {
        // The amount is not sent: 3 gives the same button as 1, and 0 counts as down like the
        // negative values.
        int32_t lines;
        uint32_t column;
        int32_t row;
        uint8_t mods;
        MouseEncoding encoding;
        std::string want;
    };
    // The wheel button goes through the same arithmetic as the other buttons. Down with mods 8 in
    // the normal form is 65 + 8 + 32 = 105, the letter "i". Column 99 in UTF-8 is 99 + 33 = 132,
    // or 0x84, which takes the two bytes C2 84. Down in urxvt is 65 + 32 = 97.
    const WheelCase cases[] = {
        {1, 0, 0, 16, MouseEncoding::Sgr, "\x1b[<80;1;1M"},
        {3, 4, 9, 0, MouseEncoding::Sgr, "\x1b[<64;5;10M"},
        {-1, 0, 0, 0, MouseEncoding::Sgr, "\x1b[<65;1;1M"},
        {0, 2, 2, 0, MouseEncoding::Sgr, "\x1b[<65;3;3M"},
        {-2, 79, 23, 24, MouseEncoding::Sgr, "\x1b[<89;80;24M"},
        {1, 0, 0, 0, MouseEncoding::Normal, "\x1b[M`!!"},
        {-1, 2, 1, 8, MouseEncoding::Normal, "\x1b[Mi#\""},
        {1, 99, 0, 0, MouseEncoding::Utf8, "\x1b[M`\xc2\x84!"},
        {-1, 0, 0, 0, MouseEncoding::Urxvt, "\x1b[97;1;1M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(encode_wheel(c.lines, c.column, c.row, c.mods, c.encoding)), show(c.want))
            << c.lines << " at " << c.column << "," << c.row;
}

TEST(MouseReports, ModeWordChoosesEncodingAndEvents) {
    using namespace vt::mode;
    struct EncodingCase {
        uint32_t mode;
        MouseEncoding want;
    };
    // With several encoding bits set, SGR wins over urxvt and urxvt wins over UTF-8; with none of
    // them the normal form is used. The tracking bits next to them do not affect the choice.
    const EncodingCase encodings[] = {
        {MOUSE_REPORT_CLICK, MouseEncoding::Normal},
        {MOUSE_DRAG | UTF8_MOUSE, MouseEncoding::Utf8},
        {MOUSE_DRAG | SGR_MOUSE, MouseEncoding::Sgr},
        {MOUSE_MOTION | URXVT_MOUSE, MouseEncoding::Urxvt},
        {UTF8_MOUSE | URXVT_MOUSE, MouseEncoding::Urxvt},
        {UTF8_MOUSE | SGR_MOUSE, MouseEncoding::Sgr},
        {URXVT_MOUSE | SGR_MOUSE | UTF8_MOUSE, MouseEncoding::Sgr},
    };
    for (const auto& c : encodings) EXPECT_EQ(mouse_encoding(c.mode), c.want) << std::hex << c.mode;

    struct TrackingCase {
        uint32_t mode;
        // The flags are nested in the cases below: any_motion comes with drag_motion, and
        // drag_motion comes with buttons.
        bool buttons, drag_motion, any_motion;
    };
    // An encoding or focus bit alone turns on no reports, so choosing SGR without a tracking mode
    // leaves the three flags false.
    const TrackingCase trackings[] = {
        {0, false, false, false},
        {SGR_MOUSE | FOCUS_IN_OUT, false, false, false},
        {MOUSE_REPORT_CLICK, true, false, false},
        {MOUSE_DRAG, true, true, false},
        {MOUSE_MOTION, true, true, true},
    };
    for (const auto& c : trackings) {
        const MouseTracking t = mouse_tracking(c.mode);
        // The fields are compared one at a time, so a failure names the flag that differs, with
        // the mode word in hex because it is a set of bits.
        EXPECT_EQ(t.buttons, c.buttons) << std::hex << c.mode;
        EXPECT_EQ(t.drag_motion, c.drag_motion) << std::hex << c.mode;
        EXPECT_EQ(t.any_motion, c.any_motion) << std::hex << c.mode;
    }
}

}  // namespace
}  // namespace korvid
