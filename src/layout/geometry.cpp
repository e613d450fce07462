/*
 * Turns a layout tree into pixel rectangles by walking it depth first, cutting each split's
 * rectangle along its axis and passing the parts down. Leaves and empty slots end the walk and
 * append to one list, which therefore keeps tree order. The root's divider is worked out
 * separately from the stored ratio, and divider_share goes the other way, from a dragged pointer
 * back to a ratio.
 */
#include "layout/geometry.h"

#include <cmath>

namespace korvid {
namespace {

void place(const LayoutNode& node, PixelRect rect, unsigned& open_count, std::vector<LayoutSlot>& out) {
    if (const auto* leaf = node.as_leaf()) {
        out.push_back({LayoutSlot::Kind::Pane, leaf->index, rect});
        return;
    }
    if (node.is_empty()) {
        out.push_back({LayoutSlot::Kind::Open, ++open_count, rect});
        return;
    }
    const auto& split = *node.as_split();
    const bool across = split.axis == SplitAxis::SideBySide;
    const int n = static_cast<int>(split.children.size());
    const int length = across ? rect.width : rect.height;
    // Gaps come off first and only the rest is shared: 100 pixels with two equal children leave
    // 99, giving parts 0 to 50 and 50 to 99. The second is then shifted by one gap to 51 and is 49
    // wide, ending at 100.
    const int room = std::max(0, length - kSplitGap * (n - 1));
    double total = 0;
    // Negative weights count as zero. If nothing is left to share by, the last child takes all the
    // room.
    for (const auto& child : split.children) total += std::max(0.0f, child.weight);
    double before = 0;
    for (int i = 0; i < n; ++i) {
        const auto& child = split.children[static_cast<std::size_t>(i)];
        const double after = before + std::max(0.0f, child.weight);
        const int start = total > 0 ? static_cast<int>(std::lround(room * before / total)) : 0;
        const int end =
            i == n - 1 ? room : (total > 0 ? static_cast<int>(std::lround(room * after / total)) : 0);
        const int offset = start + kSplitGap * i;
        PixelRect part = rect;
        if (across) {
            // With less length than gaps, later children collapse to zero width at the far edge
            // instead of starting beyond it.
            part.x = rect.x + std::min(offset, length);
            part.width = std::max(0, end - start);
        } else {
            part.y = rect.y + std::min(offset, length);
            part.height = std::max(0, end - start);
        }
        place(child.node, part, open_count, out);
        before = after;
    }
}

}  // namespace

LayoutGeometry layout_geometry(const LayoutNode& root, PixelRect bounds) {
    LayoutGeometry g;
    unsigned open_count = 0;
    place(root, bounds, open_count, g.cells);
    const auto* split = root.as_split();
    if (split && split->resizable) {
        DividerGeometry d;
        d.axis = split->axis;
        d.ratio = split->ratio;
        d.resizable = *split->resizable;
        const int half = kDividerHitWidth / 2;
        if (split->axis == SplitAxis::SideBySide) {
            const int at = bounds.x + static_cast<int>(std::lround(split->ratio * bounds.width));
            d.hit = {at - half, bounds.y, kDividerHitWidth, bounds.height};
        } else {
            const int at = bounds.y + static_cast<int>(std::lround(split->ratio * bounds.height));
            d.hit = {bounds.x, at - half, bounds.width, kDividerHitWidth};
        }
        g.divider = d;
    }
    return g;
}

float divider_share(double pointer, const PixelRect& bounds, SplitAxis axis, Resizable resizable) {
    const double origin = axis == SplitAxis::SideBySide ? bounds.x : bounds.y;
    const double length = axis == SplitAxis::SideBySide ? bounds.width : bounds.height;
    float f = length > 0 ? static_cast<float>((pointer - origin) / length) : 0.5f;
    // The pointer measures the first child's part: at 70 of 100, a resizable second child has a
    // share of 0.3.
    if (resizable == Resizable::Second) f = 1.0f - f;
    return clamp_split(f);
}

}  // namespace korvid
