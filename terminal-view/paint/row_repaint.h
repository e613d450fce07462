#pragma once
// A row repaint leaves the same pixels as a whole paint. Two halves keep it so: the frame
// diff names every row whose pixels may differ (its cells, the cursor, and the rows its
// text reaches), and the text clip cuts a row's text off at the same place in both
// paints, however far a glyph reaches out of its row.

#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "terminal-view/paint/pixel_grid.h"

namespace korvid {

struct GridFrame;
struct PaintSnapshot;

// Rows of a frame, one flag each.
using RowSet = std::vector<uint8_t>;

// Calls f(first, last) for every run of consecutive marked rows among the first `count`.
template <typename F>
void for_each_row_run(const RowSet& rows, uint32_t count, F&& f) {
    const uint32_t n = std::min<uint32_t>(count, uint32_t(rows.size()));
    for (uint32_t first = 0; first < n;) {
        if (!rows[first]) {
            ++first;
            continue;
        }
        uint32_t last = first;
        while (last + 1 < n && rows[last + 1]) ++last;
        f(first, last);
        first = last + 1;
    }
}

// What differs on screen between a paint of `before` and a paint of `now` with the same
// settings. `cursor_look_changed`: the cursor's blink phase or the focus changed.
struct FrameChange {
    bool all = false;  // the grid's size or default colours: the whole view
    RowSet rows;       // else the rows to repaint (none set: nothing to paint)
    bool any() const;
};
FrameChange frame_change(const GridFrame& before, const GridFrame& now, bool cursor_look_changed);

// The pixel grid a paint of `frame` in `bounds` uses.
PixelGrid frame_grid(float device_pixel_ratio, const QRectF& bounds, const PaintSnapshot& snapshot,
                     const GridFrame& frame);

// The area rows [first, last] take in the view: the whole width, and for the first and
// last row the padding above and below the grid too. Edges on whole device pixels.
QRectF band(const QRectF& bounds, const PixelGrid& grid, const GridFrame& frame, uint32_t first,
            uint32_t last);
QRectF row_band(const QRectF& bounds, const PaintSnapshot& snapshot, float device_pixel_ratio,
                const GridFrame& frame, uint32_t first, uint32_t last);

// How many rows away text that reaches out of its row may draw: tall fallback glyphs
// and emoji overhang one, stacked combining marks further. Ink beyond is cut off.
constexpr uint32_t reach_rows = 2;

// Whether the text of `row` may draw outside the row's own band.
bool reaches_out(const GridFrame& frame, uint32_t row);
// The rows [first, last] within reach of `row`.
std::pair<uint32_t, uint32_t> rows_within_reach(const GridFrame& frame, uint32_t row);

// Where the text of a row may draw. A row whose text reaches out is clipped to the band of
// the rows within its reach, in a whole paint and in a row repaint alike, and a changed
// row repaints the rows within its reach: however tall a glyph is (a stack of many
// combining marks), both paints leave the same pixels, and nothing a row drew is left
// behind when it changes.
class TextClip {
public:
    TextClip(QPainter& p, const QRectF& bounds, const PixelGrid& grid, const GridFrame& frame)
        : p_(p), bounds_(bounds), grid_(grid), frame_(frame) {}

    // A row repaint clips its paint to the band it repaints, and the text's clips to their
    // part of it. A whole paint leaves the painter without a clip of its own.
    void confine(const QRectF& area) {
        painted_ = area;
        p_.setClipRect(area);
    }

    // Clips the painter for the text of `row` until the scope ends. Declared before the
    // glyphs' painter, so that their last batch is drawn before the clip is lifted.
    class Scope {
    public:
        Scope(const TextClip& clip, uint32_t row);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const TextClip& clip_;
        bool clipped_ = false;
    };

private:
    QPainter& p_;
    const QRectF& bounds_;
    const PixelGrid& grid_;
    const GridFrame& frame_;
    std::optional<QRectF> painted_;
};

}  // namespace korvid
