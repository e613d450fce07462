#pragma once
// What one cell of the screen carries: colour references and attribute flags.
// The flag values are part of the engine's contract with the view (painter,
// link detection, key encoder); they must not change.

#include <cstdint>

namespace vt {

// Named colour numbers: 0..15 the ANSI colours, then the special ones.
namespace named {
constexpr uint16_t Foreground = 256;
constexpr uint16_t Background = 257;
constexpr uint16_t Cursor = 258;
constexpr uint16_t DimBlack = 259;  // 259..266: dim black..dim white
constexpr uint16_t BrightForeground = 267;
constexpr uint16_t DimForeground = 268;
constexpr uint16_t Count = 269;  // size of the colour-override table
}  // namespace named

// A colour reference as cells carry it: named (0..268), indexed (0..255) or direct RGB.
struct ColorRef {
    enum class Kind : uint8_t { Named, Indexed, Rgb };
    Kind kind = Kind::Named;
    uint8_t r = 0, g = 0, b = 0;  // Rgb
    uint16_t index = named::Foreground;  // Named number or Indexed slot

    static constexpr ColorRef make_named(uint16_t n) { return {Kind::Named, 0, 0, 0, n}; }
    static constexpr ColorRef make_indexed(uint8_t i) { return {Kind::Indexed, 0, 0, 0, i}; }
    static constexpr ColorRef make_rgb(uint8_t r, uint8_t g, uint8_t b) { return {Kind::Rgb, r, g, b, 0}; }
    friend constexpr bool operator==(const ColorRef&, const ColorRef&) = default;
};

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// Attribute flags of a cell (16-bit word).
namespace flags {
constexpr uint16_t INVERSE = 0x0001;
constexpr uint16_t BOLD = 0x0002;
constexpr uint16_t ITALIC = 0x0004;
constexpr uint16_t UNDERLINE = 0x0008;
constexpr uint16_t WRAPLINE = 0x0010;  // the line continues on the next row (set on the row's last cell)
constexpr uint16_t WIDE_CHAR = 0x0020;
constexpr uint16_t WIDE_CHAR_SPACER = 0x0040;  // second cell of a wide character
constexpr uint16_t DIM = 0x0080;
constexpr uint16_t HIDDEN = 0x0100;
constexpr uint16_t STRIKEOUT = 0x0200;
constexpr uint16_t LEADING_WIDE_CHAR_SPACER = 0x0400;  // blank left at the margin when a wide char wrapped
constexpr uint16_t DOUBLE_UNDERLINE = 0x0800;
constexpr uint16_t UNDERCURL = 0x1000;
constexpr uint16_t DOTTED_UNDERLINE = 0x2000;
constexpr uint16_t DASHED_UNDERLINE = 0x4000;
constexpr uint16_t PROTECTED = 0x8000;  // DECSCA: selective erase (DECSED, DECSEL) leaves the cell alone
constexpr uint16_t ALL_UNDERLINES = UNDERLINE | DOUBLE_UNDERLINE | UNDERCURL | DOTTED_UNDERLINE | DASHED_UNDERLINE;
}  // namespace flags

}  // namespace vt
