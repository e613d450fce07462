#pragma once
// Small value types shared by the engine's public interface: grid points, sides,
// matches, cursor style and the mode bits the view reads.
//
// Public API of the engine (stable; the view and the terminal core build on it):
//   vt/types.h      Point, Side, Match, CursorShape, CursorStyle, mode bits
//   vt/cell.h       ColorRef, Rgb, flag values
//   vt/grid_cell.h  Cell as a reader sees it
//   vt/listener.h   Listener (title, bell, clipboard store, wake-up) and ReplySink
//   vt/emulator.h   Emulator: screen, history, modes, cursor, selection, search, resize
//   vt/parser.h     Parser: bytes -> Emulator, with the synchronized-update hold
//   vt/regex.h      Regex: a compiled search pattern (PCRE2)

#include <cstdint>

namespace vt {

// A grid point: line 0 is the top screen line, negative lines are history
// (down to minus the history size); columns count from 0.
struct Point {
    int32_t line = 0;
    uint32_t column = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
    friend constexpr auto operator<=>(const Point& a, const Point& b) {
        if (a.line != b.line) return a.line <=> b.line;
        return a.column <=> b.column;
    }
};

// Which half of a cell a pointer is over.
enum class Side : uint8_t { Left, Right };

// An inclusive range of two grid points.
struct Match {
    Point start;
    Point end;
    friend constexpr bool operator==(const Match&, const Match&) = default;
};

enum class CursorShape : uint8_t { Block, Underline, Beam, HollowBlock, Hidden };

struct CursorStyle {
    CursorShape shape = CursorShape::Block;
    bool blinking = false;
    friend constexpr bool operator==(const CursorStyle&, const CursorStyle&) = default;
};

// Mode bits of Emulator::mode(). The values are read by the key encoder and the
// pointer handlers and must not change.
namespace mode {
constexpr uint32_t SHOW_CURSOR = 0x0001;         // DECTCEM (25)
constexpr uint32_t APP_CURSOR = 0x0002;          // DECCKM (1)
constexpr uint32_t APP_KEYPAD = 0x0004;          // DECKPAM / DECKPNM
constexpr uint32_t MOUSE_REPORT_CLICK = 0x0008;  // 9, 1000
constexpr uint32_t BRACKETED_PASTE = 0x0010;     // 2004
constexpr uint32_t SGR_MOUSE = 0x0020;           // 1006
constexpr uint32_t MOUSE_MOTION = 0x0040;        // 1003
constexpr uint32_t LINE_WRAP = 0x0080;           // DECAWM (7)
constexpr uint32_t LINE_FEED_NEW_LINE = 0x0100;  // LNM (20)
constexpr uint32_t ORIGIN = 0x0200;              // DECOM (6)
constexpr uint32_t INSERT = 0x0400;              // IRM (4)
constexpr uint32_t FOCUS_IN_OUT = 0x0800;        // 1004
constexpr uint32_t ALT_SCREEN = 0x1000;          // 47, 1047, 1049
constexpr uint32_t MOUSE_DRAG = 0x2000;          // 1002
constexpr uint32_t UTF8_MOUSE = 0x4000;          // 1005
constexpr uint32_t ALTERNATE_SCROLL = 0x8000;    // 1007
constexpr uint32_t URXVT_MOUSE = 0x10000;        // 1015
constexpr uint32_t MOUSE_MODE = MOUSE_REPORT_CLICK | MOUSE_MOTION | MOUSE_DRAG;
}  // namespace mode

}  // namespace vt
