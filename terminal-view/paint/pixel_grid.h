#pragma once
// Device-pixel grid of one paint: the fractional cell layout with every cell
// edge rounded to a whole device pixel, so equal characters look equal and
// backgrounds and blocks tile without seams.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <cmath>
#include <cstdint>
#include <vector>

namespace korvid {

struct PixelGrid {
    float dpr = 1;
    std::vector<float> xs;  // left edge of column c; xs[columns] is the right edge
    float x0 = 0, y0 = 0, line_height = 0;

    float snap(float v) const { return std::round(v * dpr) / dpr; }
    float top(uint32_t row) const { return snap(y0 + float(row) * line_height); }
    float bottom(uint32_t row) const { return top(row + 1); }
    float x(uint32_t col) const { return col < xs.size() ? xs[col] : xs.back(); }
    QRectF span(uint32_t first, uint32_t end, float y, float h) const {
        return {x(first), y, x(end) - x(first), h};
    }
    QRect device_rect(uint32_t col, uint32_t end, uint32_t row) const {
        const int l = int(std::lround(x(col) * dpr)), t = int(std::lround(top(row) * dpr));
        return {l, t, int(std::lround(x(end) * dpr)) - l, int(std::lround(bottom(row) * dpr)) - t};
    }
};

inline float device_ratio(const QPainter& p) {
    // The engine's device is the real target (the backing store, or the image a
    // widget is rendered into), with its own pixel ratio.
    const QPaintDevice* device = p.paintEngine() ? p.paintEngine()->paintDevice() : p.device();
    if (!device) device = p.device();
    return device ? float(device->devicePixelRatioF()) : 1.0f;
}

inline PixelGrid make_grid(float dpr, float x0, float y0, float cw, float L, uint32_t cols) {
    PixelGrid g;
    g.dpr = dpr > 0 ? dpr : 1;
    g.x0 = x0;
    g.y0 = y0;
    g.line_height = L;
    g.xs.resize(size_t(cols) + 1);
    for (uint32_t c = 0; c <= cols; ++c) g.xs[c] = g.snap(x0 + float(c) * cw);
    return g;
}

}  // namespace korvid
