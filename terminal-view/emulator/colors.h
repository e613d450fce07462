#pragma once
// Terminal colours: the 275-slot palette and the rule that turns a cell's colour
// reference into a colour.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <vector>

#include "core/color.h"
#include "vt/cell.h"
#include "vt/emulator.h"

namespace korvid {

inline Hsla rgb_to_hsla(vt::Rgb c) {
    return rgb_to_hsla(c.r, c.g, c.b);
}
// Bytes of the colour (alpha ignored), each channel rounded to the nearest byte.
inline vt::Rgb hsla_to_rgb(const Hsla& c) {
    const auto [r, g, b] = hsla_to_bytes(c);
    return {r, g, b};
}

// Optional RGB replacements set by OSC 4 / 10 / 11 / 12, indexed by named colour number
// (the emulator's table).
using ColorOverrides = std::array<std::optional<vt::Rgb>, vt::named::Count>;

struct TerminalPalette {
    static constexpr size_t SIZE = 275;
    static constexpr size_t NAMED_BASE = 256;  // 256..271: what named colours 0..15 resolve to
    static constexpr size_t FOREGROUND = 272;
    static constexpr size_t BACKGROUND = 273;
    static constexpr size_t CURSOR = 274;

    std::array<Hsla, SIZE> colors{};

    // The built-in palette: Tango base colours, the xterm 6x6x6 cube and grey ramp,
    // light-grey text on a near-black background.
    static TerminalPalette make_default();

    const Hsla& operator[](size_t slot) const { return colors[slot]; }
    Hsla& operator[](size_t slot) { return colors[slot]; }
    friend bool operator==(const TerminalPalette&, const TerminalPalette&) = default;
};

Hsla resolve_color(const TerminalPalette& palette, const ColorOverrides& overrides, const vt::ColorRef& ref);

// One cell ready to paint.
struct RenderCell {
    char32_t ch = 0;  // 0 for a never-written cell
    Hsla fg;          // after inverse and dim
    Hsla bg;          // after inverse
    uint16_t flags = 0;
    bool selected = false;
    bool joined = false;  // combining marks or joiners follow ch (Emulator::grapheme)
};

// Appends one RenderCell per column in [first_column, end_column) of grid line `line`.
// Columns past the grid's width are not appended. Call with the emulator lock held.
void collect_row_cells(int32_t line, uint32_t first_column, uint32_t end_column, const vt::Emulator& grid,
                       const TerminalPalette& palette, const ColorOverrides& overrides,
                       const std::optional<vt::SelectionRange>& selection, std::vector<RenderCell>& out);

}  // namespace korvid
