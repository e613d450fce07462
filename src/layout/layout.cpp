/*
 * Builds the tree of panes for a layout kind and pane count, and prints such trees as text.
 * build_layout settles the special counts and resolves Auto, then passes to one builder per family
 * of layouts. Those builders assemble leaves into splits through a few small helpers, and the
 * stored ratio is used only where a split gets a divider. Nothing is kept between calls, so equal
 * arguments give equal trees.
 */
#include "layout/layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/number_text.h"

namespace korvid {
namespace {

LayoutNode split_of(std::vector<LayoutChild> children, SplitAxis axis) {
    LayoutNode::Split s;
    s.children = std::move(children);
    s.axis = axis;
    return LayoutNode(std::move(s));
}

// A split of two children whose divider resizes one of them; `first_weight`
// is the first child's weight and therefore the split's ratio.
LayoutNode resizable_split(LayoutNode first, LayoutNode second, float first_weight, Resizable resizable,
                           SplitAxis axis) {
    LayoutNode::Split s;
    s.children.push_back({first_weight, std::move(first)});
    // The two weights add up to 1, so the first weight can serve directly as the ratio that places
    // the divider.
    s.children.push_back({1.0f - first_weight, std::move(second)});
    s.ratio = first_weight;
    s.resizable = resizable;
    s.axis = axis;
    return LayoutNode(std::move(s));
}

// Fallbacks pass through the same clamp as stored values, so neither child of a resizable split
// can drop below a fifth.
float share(std::optional<double> split, float fallback) {
    return clamp_split(split ? static_cast<float>(*split) : fallback);
}

std::vector<LayoutNode> leaves(unsigned from, unsigned to) {
    std::vector<LayoutNode> out;
    for (unsigned i = from; i < to; ++i) out.push_back(LayoutNode::leaf(i));
    return out;
}

LayoutNode quarters_frame(unsigned n) {
    // The first cell always holds pane 1: zero panes give the same frame as one.
    auto cell = [n](unsigned i) { return i == 0 || n > i ? LayoutNode::leaf(i) : LayoutNode::empty(); };
    std::vector<LayoutNode> rows;
    rows.push_back(split_of(equal_children({cell(0), cell(1)}), SplitAxis::SideBySide));
    rows.push_back(split_of(equal_children({cell(2), cell(3)}), SplitAxis::SideBySide));
    return split_of(equal_children(std::move(rows)), SplitAxis::Stacked);
}

// Uses one column per pane up to two panes, two columns up to four and three beyond. Five panes
// give rows of three and two; the last cell of the second row gets weight 3 + 1 - 2 = 2, so it
// spans the second and third columns.
LayoutNode grid(unsigned n) {
    const unsigned m = std::max(n, 1u);
    const unsigned columns = n <= 2 ? std::max(n, 1u) : (n <= 4 ? 2u : 3u);
    // Division rounding up, so a partly filled row still counts: seven panes in three columns make
    // three rows.
    const unsigned row_count = (m + columns - 1) / columns;
    std::vector<LayoutNode> rows;
    for (unsigned k = 0; k < row_count; ++k) {
        const unsigned first = k * columns;
        const unsigned end = std::min(m, (k + 1) * columns);
        auto cells = equal_children(leaves(first, end));
        const unsigned count = end - first;
        // The last cell of a short row covers the columns left over, so the
        // cells line up with the columns of the rows above.
        if (count < columns) cells.back().weight = static_cast<float>(columns + 1 - count);
        // A lone cell becomes the row itself, without a split around it. Its widened weight is
        // dropped, since it fills the row anyway.
        if (cells.size() == 1)
            rows.push_back(std::move(cells.front().node));
        else
            rows.push_back(split_of(std::move(cells), SplitAxis::SideBySide));
    }
    // A single row is returned as the root, so two panes give a plain side-by-side split.
    if (rows.size() == 1) return std::move(rows.front());
    return split_of(equal_children(std::move(rows)), SplitAxis::Stacked);
}

// Needs at least two panes, which build_layout ensures; with fewer, the rest would be a split
// without children.
LayoutNode main_layout(LayoutKind kind, unsigned n, std::optional<double> split) {
    const float r = share(split, 0.6f);
    const SplitAxis rest_axis = kind == LayoutKind::MainTop ? SplitAxis::SideBySide : SplitAxis::Stacked;
    LayoutNode rest = n == 2 ? LayoutNode::leaf(1) : split_of(equal_children(leaves(1, n)), rest_axis);
    switch (kind) {
        case LayoutKind::MainRight:
            // The main pane comes second here, so its share is turned round: a share of 0.6 gives
            // the rest a weight of 0.4, and the divider sits at 0.4 of the width. Marking the
            // second child resizable makes divider_share turn a drag back into the main pane's
            // share.
            return resizable_split(std::move(rest), LayoutNode::leaf(0), 1.0f - r, Resizable::Second,
                                   SplitAxis::SideBySide);
        case LayoutKind::MainTop:
            return resizable_split(LayoutNode::leaf(0), std::move(rest), r, Resizable::First,
                                   SplitAxis::Stacked);
        default:
            return resizable_split(LayoutNode::leaf(0), std::move(rest), r, Resizable::First,
                                   SplitAxis::SideBySide);
    }
}

LayoutNode lines(SplitAxis axis, unsigned n, std::optional<double> split) {
    // Only a pair gets a divider; with three or more panes the stored split is ignored and all are
    // equal.
    if (n == 2)
        return resizable_split(LayoutNode::leaf(0), LayoutNode::leaf(1), share(split, 0.5f), Resizable::First,
                               axis);
    return split_of(equal_children(leaves(0, n)), axis);
}

std::string weight_text(float weight) {
    if (weight == 1.0f) return {};
    // Whole weights leave here, before the trimming of trailing zeros below, which is meant for
    // fractions.
    if (weight == std::floor(weight)) return " ×" + std::to_string(static_cast<long>(weight));
    std::string text = fixed_text(weight, 6);
    text.erase(text.find_last_not_of('0') + 1);
    return " ×" + text;
}

}  // namespace

float clamp_split(float value) {
    return std::min(kMaxSplitRatio, std::max(kMinSplitRatio, value));
}

std::vector<LayoutChild> equal_children(std::vector<LayoutNode> nodes) {
    std::vector<LayoutChild> out;
    out.reserve(nodes.size());
    for (auto& node : nodes) out.push_back({1.0f, std::move(node)});
    return out;
}

LayoutNode build_layout(LayoutKind kind, unsigned n, std::optional<double> split) {
    // Handled before the single-pane shortcut, because the frame keeps its open slots even with
    // one pane or none. Beyond four panes it falls back to the grid.
    if (kind == LayoutKind::Quarters) return n <= 4 ? quarters_frame(n) : grid(n);
    // Auto only replaces the kind and then goes on below, so two or three panes still honour the
    // stored split.
    if (kind == LayoutKind::Auto) {
        if (n <= 1) return LayoutNode::leaf(0);
        if (n == 2)
            kind = LayoutKind::Columns;
        else if (n == 3)
            kind = LayoutKind::MainLeft;
        else
            kind = LayoutKind::Grid;
    }
    // Zero panes also give a leaf for index 0, so a caller can meet a leaf with no pane behind it.
    if (n <= 1) return LayoutNode::leaf(0);
    switch (kind) {
        case LayoutKind::Columns:
            return lines(SplitAxis::SideBySide, n, split);
        case LayoutKind::Rows:
            return lines(SplitAxis::Stacked, n, split);
        case LayoutKind::Grid:
            return grid(n);
        case LayoutKind::MainLeft:
        case LayoutKind::MainRight:
        case LayoutKind::MainTop:
            return main_layout(kind, n, split);
        default:
            return grid(n);
    }
}

std::string_view label(LayoutKind kind) {
    // Indexed by the enum's value, so the order must follow LayoutKind. A value out of range reads
    // as the last entry, Auto.
    static constexpr std::array<std::string_view, 8> labels{
        "Columns",           "Rows",        "Grid", "Quarters", "Main on the left",
        "Main on the right", "Main on top", "Auto"};
    const auto i = static_cast<std::size_t>(kind);
    return i < labels.size() ? labels[i] : labels.back();
}

std::string to_string(const LayoutNode& node) {
    if (const auto* leaf = node.as_leaf()) return std::to_string(leaf->index + 1);
    if (node.is_empty()) return "open";
    const auto& split = *node.as_split();
    std::string out = split.axis == SplitAxis::SideBySide ? "row(" : "col(";
    for (std::size_t i = 0; i < split.children.size(); ++i) {
        const auto& child = split.children[i];
        if (i > 0) out += ", ";
        out += to_string(child.node);
        if (split.resizable) {
            // Assumes the two children of a resizable split. Two panes with the main one on the
            // right print as row(2 1−r, 1 r).
            const std::size_t marked = *split.resizable == Resizable::First ? 0 : 1;
            out += i == marked ? " r" : " 1−r";
        } else {
            out += weight_text(child.weight);
        }
    }
    return out + ")";
}

}  // namespace korvid
