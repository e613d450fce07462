/*
 * Compares two captured frames to find the rows whose pixels may differ, and works out the areas
 * and clips for painting them. frame_change checks cells, clusters and cursor, then widens the
 * result through reaches_out and rows_within_reach. TextClip::Scope cuts text off with the same
 * two functions, so the rows marked for repaint match the rows a glyph may touch.
 */
#include "terminal-view/paint/row_repaint.h"

#include "terminal-view/paint/render.h"

namespace korvid {

namespace {

bool same_cell(const RenderCell& a, const RenderCell& b) {
    return a.ch == b.ch && a.flags == b.flags && a.selected == b.selected && a.joined == b.joined &&
           a.fg == b.fg && a.bg == b.bg;
}

// The clusters of one row: [begin, end) of the frame's ascending list.
std::pair<size_t, size_t> row_clusters(const GridFrame& frame, uint32_t row) {
    // In an 80-column frame row 2 covers indices 160 up to but not including 240. A row without
    // clusters gets two equal bounds, an empty range.
    const uint32_t first = row * frame.cols, end = first + frame.cols;
    auto lower = [&](uint32_t index) {
        return size_t(std::lower_bound(frame.clusters.begin(), frame.clusters.end(), index,
                                       [](const auto& c, uint32_t i) { return c.first < i; }) -
                      frame.clusters.begin());
    };
    return {lower(first), lower(end)};
}

bool same_row(const GridFrame& a, const GridFrame& b, uint32_t row) {
    // Both frames are indexed with a's width, so they must have the same size; frame_change checks
    // that before calling.
    const size_t first = size_t(row) * a.cols;
    for (size_t i = first; i < first + a.cols; ++i)
        if (!same_cell(a.cells[i], b.cells[i])) return false;
    const auto [ab, ae] = row_clusters(a, row);
    const auto [bb, be] = row_clusters(b, row);
    // Each entry pairs a cell index with its text, so a cluster that moved, changed or vanished
    // makes the rows differ.
    return std::equal(a.clusters.begin() + ptrdiff_t(ab), a.clusters.begin() + ptrdiff_t(ae),
                      b.clusters.begin() + ptrdiff_t(bb), b.clusters.begin() + ptrdiff_t(be));
}

}  // namespace

bool FrameChange::any() const {
    return all || std::find(rows.begin(), rows.end(), uint8_t(1)) != rows.end();
}

FrameChange frame_change(const GridFrame& before, const GridFrame& now, bool cursor_look_changed) {
    FrameChange change;
    if (before.cols != now.cols || before.rows != now.rows || before.ascii_fits != now.ascii_fits ||
        before.cells.size() != now.cells.size() || before.default_bg != now.default_bg ||
        before.default_fg != now.default_fg || before.cursor_color != now.cursor_color) {
        // rows stays empty here, so callers must look at all before indexing it.
        change.all = true;
        return change;
    }
    RowSet changed(now.rows, 0);
    for (uint32_t r = 0; r < now.rows; ++r) changed[r] = !same_row(before, now, r);
    const bool cursor_moved = before.cursor_shown != now.cursor_shown ||
                              before.cursor.point != now.cursor.point ||
                              before.cursor.style != now.cursor.style;
    if (cursor_moved || cursor_look_changed) {
        // The old row is repainted to erase the cursor, the new one to draw it. The shown flags
        // also keep an off-screen line from being used as an index.
        if (before.cursor_shown) changed[uint32_t(before.cursor.point.line)] = 1;
        if (now.cursor_shown) changed[uint32_t(now.cursor.point.line)] = 1;
    }
    // A changed row whose text reaches out (before or now) changes the rows it reaches.
    change.rows = changed;
    // Tests changed, not change.rows, so marks do not cascade: row 5 marks 3 to 7, and 7 does not
    // go on to mark 9. The earlier frame counts too, because ink it left on neighbours must be
    // erased.
    for (uint32_t r = 0; r < now.rows; ++r) {
        if (!changed[r] || !(reaches_out(before, r) || reaches_out(now, r))) continue;
        const auto [from, to] = rows_within_reach(now, r);
        for (uint32_t n = from; n <= to; ++n) change.rows[n] = 1;
    }
    return change;
}

PixelGrid frame_grid(float dpr, const QRectF& bounds, const PaintSnapshot& s, const GridFrame& frame) {
    return make_grid(dpr, float(bounds.x()) + s.padding[3], float(bounds.y()) + s.padding[0], s.cell_width,
                     s.line_height, frame.cols);
}

QRectF band(const QRectF& bounds, const PixelGrid& g, const GridFrame& frame, uint32_t first, uint32_t last) {
    const qreal top = first == 0 ? bounds.top() : qreal(g.top(first));
    const qreal bottom = last + 1 >= frame.rows ? bounds.bottom() : qreal(g.top(last + 1));
    // Bounds too small for the grid can put bottom above top; the height is then 0, not negative.
    return QRectF(bounds.left(), top, bounds.width(), std::max<qreal>(0, bottom - top));
}

QRectF row_band(const QRectF& bounds, const PaintSnapshot& s, float dpr, const GridFrame& frame,
                uint32_t first, uint32_t last) {
    return band(bounds, frame_grid(dpr, bounds, s, frame), frame, first, last);
}

bool reaches_out(const GridFrame& frame, uint32_t row) {
    return !frame.ascii_fits || (row < frame.reaches_out.size() && frame.reaches_out[row]);
}

std::pair<uint32_t, uint32_t> rows_within_reach(const GridFrame& frame, uint32_t row) {
    // Of 24 rows, row 1 reaches 0 to 3 and row 23 reaches 21 to 23. The frame needs at least one
    // row, or rows - 1 wraps around.
    return {row >= reach_rows ? row - reach_rows : 0, std::min(frame.rows - 1, row + reach_rows)};
}

TextClip::Scope::Scope(const TextClip& clip, uint32_t row) : clip_(clip) {
    if (!reaches_out(clip.frame_, row)) return;  // it stays inside its own row
    const auto [first, last] = rows_within_reach(clip.frame_, row);
    QRectF area = band(clip.bounds_, clip.grid_, clip.frame_, first, last);
    // setClipRect replaces the clip set by confine, so the row's area is first cut down to the
    // part being repainted.
    if (clip.painted_) area &= *clip.painted_;
    clip.p_.setClipRect(area);
    clipped_ = true;
}

TextClip::Scope::~Scope() {
    if (!clipped_) return;
    if (clip_.painted_)
        clip_.p_.setClipRect(*clip_.painted_);
    else
        clip_.p_.setClipping(false);
}

}  // namespace korvid
