/*
 * Supplies the default palette and turns grid cells into cells with final colours.
 * collect_row_cells reads one line from the emulator and sends each cell's foreground and
 * background through resolve_color, then applies inverse, dim and selection. resolve_color looks
 * at the overrides for named references only; direct RGB and indexed ones bypass them.
 */
#include "terminal-view/emulator/colors.h"

#include <algorithm>
#include <cmath>

namespace korvid {

namespace {

constexpr std::array<uint32_t, 16> kBaseColors = {
    0x000000, 0xcc0000, 0x4e9a06, 0xc4a000, 0x3465a4, 0x75507b, 0x06989a, 0xd3d7cf,
    0x555753, 0xef2929, 0x8ae234, 0xfce94f, 0x729fcf, 0xad7fa8, 0x34e2e2, 0xeeeeec,
};

// The casts keep the low byte of each shift: 0x3465a4 gives red 0x34, green 0x65 and blue 0xa4.
Hsla from_hex(uint32_t rgb) {
    return rgb_to_hsla(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// Steps 0 to 5 give 0, 95, 135, 175, 215 and 255; the first gap is wider, so 0 needs its own case.
uint8_t cube_level(int step) {
    return step == 0 ? 0 : uint8_t(55 + 40 * step);
}

Hsla scale_lightness(Hsla c, float factor) {
    c.l = std::min(1.0f, c.l * factor);
    return c;
}

}  // namespace

TerminalPalette TerminalPalette::make_default() {
    TerminalPalette p;
    for (size_t i = 0; i < 16; ++i) {
        p[i] = from_hex(kBaseColors[i]);
        // The base colours are stored twice, because indexed references read slots 0 to 15 and
        // named ones read 256 to 271.
        p[NAMED_BASE + i] = p[i];
    }
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                // The cube fills slots 16 to 231: r = g = b = 5 lands on 16 + 180 + 30 + 5 = 231,
                // just before the grey ramp.
                p[16 + 36 * r + 6 * g + b] = rgb_to_hsla(cube_level(r), cube_level(g), cube_level(b));
            }
        }
    }
    for (int i = 0; i < 24; ++i) {
        const auto v = uint8_t(8 + 10 * i);
        p[232 + i] = rgb_to_hsla(v, v, v);
    }
    p[FOREGROUND] = from_hex(0xd4d4d4);
    p[BACKGROUND] = from_hex(0x1e1e1e);
    p[CURSOR] = from_hex(0xffffff);
    return p;
}

Hsla resolve_color(const TerminalPalette& palette, const ColorOverrides& overrides, const vt::ColorRef& ref) {
    switch (ref.kind) {
        case vt::ColorRef::Kind::Rgb:
            return rgb_to_hsla(ref.r, ref.g, ref.b);
        case vt::ColorRef::Kind::Indexed:
            // The cap keeps an indexed reference out of the named slots, which start at 256.
            return palette[std::min<size_t>(ref.index, 255)];
        case vt::ColorRef::Kind::Named:
            break;
    }
    const uint16_t n = ref.index;
    // A colour's own override wins over everything below; the bounds check comes first because
    // ref.index may exceed the table.
    if (n < overrides.size() && overrides[n]) return rgb_to_hsla(*overrides[n]);
    // Bright and dim foreground follow a foreground set by OSC 10, as it was set.
    const bool foreground_variant = n == vt::named::BrightForeground || n == vt::named::DimForeground;
    if (foreground_variant && overrides[vt::named::Foreground]) {
        return rgb_to_hsla(*overrides[vt::named::Foreground]);
    }
    if (n < 16) return palette[TerminalPalette::NAMED_BASE + n];
    switch (n) {
        case vt::named::Foreground:
            return palette[TerminalPalette::FOREGROUND];
        case vt::named::Background:
            return palette[TerminalPalette::BACKGROUND];
        case vt::named::Cursor:
            return palette[TerminalPalette::CURSOR];
        case vt::named::BrightForeground:
            // With the default foreground, lightness 0.83 rises to just under 1.0; scale_lightness
            // caps a lighter one at 1.
            return scale_lightness(palette[TerminalPalette::FOREGROUND], 1.2f);
        case vt::named::DimForeground:
            return scale_lightness(palette[TerminalPalette::FOREGROUND], 0.7f);
        default:
            break;
    }
    if (n >= vt::named::DimBlack && n < vt::named::DimBlack + 8) {
        // The eight dim colours have no slots of their own: DimBlack + 1 takes slot 257 at 0.7 of
        // its lightness.
        return scale_lightness(palette[TerminalPalette::NAMED_BASE + (n - vt::named::DimBlack)], 0.7f);
    }
    return palette[TerminalPalette::FOREGROUND];  // out-of-range references draw as plain text
}

void collect_row_cells(int32_t line, uint32_t first_column, uint32_t end_column, const vt::Emulator& grid,
                       const TerminalPalette& palette, const ColorOverrides& overrides,
                       const std::optional<vt::SelectionRange>& selection, std::vector<RenderCell>& out) {
    // One buffer per thread, kept between calls so that its storage can be reused from row to row.
    thread_local std::vector<vt::Cell> row;
    grid.read_line(line, row);
    end_column = std::min<uint32_t>(end_column, uint32_t(row.size()));
    for (uint32_t c = first_column; c < end_column; ++c) {
        const vt::Cell& cell = row[c];
        RenderCell rc;
        rc.ch = cell.ch;
        rc.flags = cell.flags;
        rc.joined = cell.has_extras != 0;
        rc.fg = resolve_color(palette, overrides, cell.fg);
        rc.bg = resolve_color(palette, overrides, cell.bg);
        // The swap comes before dimming, so in an inverse cell it is the original background, now
        // drawn as text, that fades.
        if (cell.flags & vt::flags::INVERSE) std::swap(rc.fg, rc.bg);
        if (cell.flags & vt::flags::DIM) rc.fg.a *= 0.6f;
        rc.selected = selection && selection->contains(vt::Point{line, c});
        out.push_back(rc);
    }
}

}  // namespace korvid
