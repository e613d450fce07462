#pragma once
// Characters that exist to join their neighbours (box drawing, block elements,
// the Powerline separators) drawn as shapes that fill the cell exactly, instead
// of the font's glyphs, which rarely reach the cell's edges.
//
// Everything here works in device pixels: the painter passes the cell's
// rectangle with whole-pixel edges and whole-pixel stroke widths, so lines and
// blocks in neighbouring cells meet with no gap and no overlap.

#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <vector>

namespace korvid {

struct CellShape {
    QRectF rect;        // filled, when path is empty
    QPainterPath path;  // filled with anti-aliasing, when not empty
    float alpha = 1;    // multiplies the foreground's alpha (shades)
};

// Whether `ch` is drawn as shapes rather than as a glyph.
constexpr bool is_cell_shape_char(char32_t ch) {
    return (ch >= 0x2500 && ch <= 0x259F) || (ch >= 0xE0B0 && ch <= 0xE0B3);
}

// Light line width in device pixels for a font of `pixel_size` device pixels;
// heavy lines are twice as wide.
int light_stroke_for(float pixel_size);

// Appends the shapes of `ch` in `cell` (device pixels, whole edges) with light
// lines `stroke` pixels wide. Returns false, appending nothing, when `ch` is not
// one of the shape characters.
bool cell_shapes(char32_t ch, const QRect& cell, int stroke, std::vector<CellShape>& out);

}  // namespace korvid
