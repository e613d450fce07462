#pragma once
// Where the cells of a layout tree go in a rectangle of whole pixels: each
// split gives its children their weighted share of its length less one
// pixel between neighbours (the gap shows the line colour behind). Edges are
// rounded from the cumulative weights, so cells of different rows that end
// at the same fraction of the width end at the same pixel, and the last
// child always reaches the far edge.

#include <optional>
#include <vector>

#include "layout/layout.h"

namespace korvid {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }    // one past the last column
    int bottom() const { return y + height; }  // one past the last row
    bool operator==(const PixelRect&) const = default;
};

struct LayoutSlot {
    enum class Kind { Pane, Open };
    Kind kind = Kind::Pane;
    // Pane: the pane's index in the workspace; Open: the slot's number (1, 2, 3
    // in tree order, depth first).
    unsigned number = 0;
    PixelRect rect;
    bool operator==(const LayoutSlot&) const = default;
};

// The 8 px hit area of the root split's divider, centred on the boundary
// at `ratio` of the split's length.
struct DividerGeometry {
    PixelRect hit;
    SplitAxis axis = SplitAxis::SideBySide;
    float ratio = 0.5f;
    Resizable resizable = Resizable::First;
    bool operator==(const DividerGeometry&) const = default;
};

struct LayoutGeometry {
    std::vector<LayoutSlot> cells;  // in tree order
    std::optional<DividerGeometry> divider;
};

inline constexpr int kDividerHitWidth = 8;
inline constexpr int kSplitGap = 1;

LayoutGeometry layout_geometry(const LayoutNode& root, PixelRect bounds);

// The stored share for a pointer at `pointer` (along the divider's axis,
// same coordinates as `bounds`) while the divider of a split filling
// `bounds` is dragged: the fraction of the length, inverted when the second
// child is the resizable one, clamped to 0.2 ... 0.8.
float divider_share(double pointer, const PixelRect& bounds, SplitAxis axis, Resizable resizable);

}  // namespace korvid
