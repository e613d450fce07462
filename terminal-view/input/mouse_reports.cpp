/*
 * Builds the byte strings that report pointer events to a program in the terminal. Two functions
 * read the encoding and the wanted events out of the mode word, and a writer turns one event into
 * bytes. A wheel notch takes the same path as a press with a button number of its own. No state is
 * kept between calls.
 */
#include "terminal-view/input/mouse_reports.h"

#include <algorithm>

#include "vt/types.h"

namespace korvid {

namespace {

// The largest 1-based position each byte encoding can write: 32 + position fits a byte,
// or, as UTF-8, a code point below 2048.
constexpr uint32_t normal_limit = 255 - 32;
constexpr uint32_t utf8_limit = 2047 - 32;

// Covers values up to 2047, the highest its caller passes; 232 becomes 0xc3 0xa8.
void append_utf8(std::string& out, uint32_t value) {
    if (value < 0x80) {
        out += char(value);
    } else {
        out += char(0xc0 | (value >> 6));
        out += char(0x80 | (value & 0x3f));
    }
}

}  // namespace

MouseEncoding mouse_encoding(uint32_t mode) {
    if (mode & vt::mode::SGR_MOUSE) return MouseEncoding::Sgr;
    if (mode & vt::mode::URXVT_MOUSE) return MouseEncoding::Urxvt;
    if (mode & vt::mode::UTF8_MOUSE) return MouseEncoding::Utf8;
    return MouseEncoding::Normal;
}

MouseTracking mouse_tracking(uint32_t mode) {
    MouseTracking t;
    t.buttons = mode & vt::mode::MOUSE_MODE;
    t.any_motion = mode & vt::mode::MOUSE_MOTION;
    // Reads `any_motion`, so it has to come after it: a program that wants all motion gets drags
    // too.
    t.drag_motion = t.any_motion || (mode & vt::mode::MOUSE_DRAG);
    return t;
}

std::string encode_mouse(const MouseReport& r, MouseEncoding encoding) {
    const bool motion = r.action == MouseAction::Motion;
    const bool release = r.action == MouseAction::Release;
    const int button = release && encoding != MouseEncoding::Sgr ? mouse_button::none : r.button;
    // The parts occupy separate bits, so adding them is enough: a drag with the left button and
    // control is 0 + 16 + 32 = 48.
    const int code = button + r.modifiers + (motion ? 32 : 0);
    // Widened first, so that adding 1 to the largest 32-bit position does not wrap to 0.
    const uint64_t column = uint64_t(r.column) + 1, row = uint64_t(r.row) + 1;
    switch (encoding) {
        case MouseEncoding::Sgr:
            return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
                   std::to_string(row) + (release ? "m" : "M");
        case MouseEncoding::Urxvt:
            return "\x1b[" + std::to_string(code + 32) + ";" + std::to_string(column) + ";" +
                   std::to_string(row) + "M";
        case MouseEncoding::Normal:
        case MouseEncoding::Utf8: {
            // Normal: one byte each. UTF-8: values of 128 and more take two bytes.
            const bool utf8 = encoding == MouseEncoding::Utf8;
            const uint32_t limit = utf8 ? utf8_limit : normal_limit;
            std::string out = "\x1b[M";
            // Clamping keeps the sum within its encoding: column 300 is position 301, cut to 223
            // in Normal, which gives byte 255.
            for (const uint64_t value :
                 {uint64_t(code), std::min<uint64_t>(column, limit), std::min<uint64_t>(row, limit)}) {
                if (utf8)
                    append_utf8(out, uint32_t(32 + value));
                else
                    out += char(32 + value);
            }
            return out;
        }
    }
    return {};
}

std::string encode_wheel(int32_t lines, uint32_t column, int32_t row, uint8_t modifier_bits,
                         MouseEncoding encoding) {
    MouseReport r;
    // The sign of `lines` picks the button and its size is ignored; a caller that wants three
    // notches calls three times.
    r.button = lines > 0 ? mouse_button::wheel_up : mouse_button::wheel_down;
    r.modifiers = modifier_bits;
    r.column = column;
    // A negative row is raised to 0 before the cast, which would turn it into a huge number.
    r.row = uint32_t(std::max(row, 0));
    return encode_mouse(r, encoding);
}

}  // namespace korvid
