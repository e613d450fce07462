#pragma once
// Mouse reports for programs that asked for the mouse: presses, releases, motion and
// wheel notches, in the encoding the program chose, as xterm sends them.

#include <cstdint>
#include <string>

namespace korvid {

// How a report is written. Normal: CSI M and three bytes of 32 + value (positions up to
// 223). Utf8 (1005): the same with positions above 95 as two-byte UTF-8 (up to 2015).
// Sgr (1006): CSI < code ; column ; row, M for a press or motion and m for a release.
// Urxvt (1015): CSI 32 + code ; column ; row M.
enum class MouseEncoding : uint8_t { Normal, Utf8, Sgr, Urxvt };

// The encoding a mode word asks for. A program that sets several gets the first of SGR,
// urxvt and UTF-8 that it set, so it can always read the answer.
MouseEncoding mouse_encoding(uint32_t mode);

// Which pointer events a mode word asks to be reported.
struct MouseTracking {
    bool buttons = false;      // presses, releases and the wheel (9, 1000, 1002, 1003)
    bool drag_motion = false;  // motion while a reported button is held (1002, 1003)
    bool any_motion = false;   // every motion over a new cell (1003)
};
MouseTracking mouse_tracking(uint32_t mode);

enum class MouseAction : uint8_t { Press, Release, Motion };

// Button numbers of a report.
namespace mouse_button {
constexpr int left = 0;
constexpr int middle = 1;
constexpr int right = 2;
constexpr int none = 3;  // motion with no button held
constexpr int wheel_up = 64;
constexpr int wheel_down = 65;
}  // namespace mouse_button

// Modifier bits of a report.
namespace mouse_modifier {
constexpr uint8_t shift = 4;
constexpr uint8_t alt = 8;
constexpr uint8_t control = 16;
}  // namespace mouse_modifier

struct MouseReport {
    MouseAction action = MouseAction::Press;
    int button = mouse_button::left;
    uint8_t modifiers = 0;
    uint32_t column = 0;  // cell of the visible screen, from 0
    uint32_t row = 0;
};

// The bytes of one report. Motion adds 32 to the button code; a release outside SGR
// names no button (code 3). A position beyond what the encoding can write is sent as
// the farthest one it can.
std::string encode_mouse(const MouseReport& report, MouseEncoding encoding);

// One wheel notch: button 64 (lines > 0, towards the history) or 65, plus the modifier
// bits (16 control, 8 alt), at the cell (column, row) of the visible screen.
std::string encode_wheel(int32_t lines, uint32_t column, int32_t row, uint8_t modifier_bits,
                         MouseEncoding encoding = MouseEncoding::Sgr);

}  // namespace korvid
