#pragma once
// Colours as korvid holds them everywhere (the terminal's palette, the theme, every
// widget): hue, saturation, lightness and alpha as floats, turned into bytes or a
// QColor only where they are drawn.

#include <QColor>
#include <array>
#include <cstdint>

namespace korvid {

// Hue in turns (0..1), saturation, lightness and alpha (0..1).
struct Hsla {
    float h = 0, s = 0, l = 0, a = 1;
    friend constexpr bool operator==(const Hsla&, const Hsla&) = default;
};

Hsla rgb_to_hsla(uint8_t r, uint8_t g, uint8_t b);
// Red, green and blue bytes of the colour (alpha ignored), each rounded to the nearest byte.
std::array<uint8_t, 3> hsla_to_bytes(const Hsla& c);
QColor to_qcolor(const Hsla& c);

}  // namespace korvid
