/*
 * Fixes the tree that build_layout gives for each layout kind and pane count. Whole trees are
 * compared as text through to_string, while weights, ratios and the resizable side are read from
 * the split itself. A recursive walk adds rules that hold for every tree in the table, whatever
 * its shape. The expected table is constant and each test builds its own trees, so no test depends
 * on another.
 */
#include "layout/layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

using namespace korvid;

namespace {

// The position in by_count is the pane count itself, so entry 0 describes a layout without panes.
struct Shapes {
    LayoutKind kind;
    // The tree for 0 ... 8 panes without a stored split.
    std::array<const char*, 9> by_count;
};

// In the text, panes count from 1, although the leaf index starts at 0. The mark r is the share of
// the resizable pane, 1−r the rest, and ×2 a double weight; no mark means weight 1. The minus and
// the times sign are not ASCII and must match to_string exactly. Two panes under Grid have no r,
// unlike Columns, so they cannot be resized. From five panes on Quarters has Grid's shapes, and
// Auto does from four.
const Shapes kShapes[] = {
    {LayoutKind::Columns,
     {"1", "1", "row(1 r, 2 1−r)", "row(1, 2, 3)", "row(1, 2, 3, 4)", "row(1, 2, 3, 4, 5)",
      "row(1, 2, 3, 4, 5, 6)", "row(1, 2, 3, 4, 5, 6, 7)", "row(1, 2, 3, 4, 5, 6, 7, 8)"}},
    {LayoutKind::Rows,
     {"1", "1", "col(1 r, 2 1−r)", "col(1, 2, 3)", "col(1, 2, 3, 4)", "col(1, 2, 3, 4, 5)",
      "col(1, 2, 3, 4, 5, 6)", "col(1, 2, 3, 4, 5, 6, 7)", "col(1, 2, 3, 4, 5, 6, 7, 8)"}},
    {LayoutKind::Grid,
     {"1", "1", "row(1, 2)", "col(row(1, 2), 3)", "col(row(1, 2), row(3, 4))",
      "col(row(1, 2, 3), row(4, 5 ×2))", "col(row(1, 2, 3), row(4, 5, 6))",
      "col(row(1, 2, 3), row(4, 5, 6), 7)", "col(row(1, 2, 3), row(4, 5, 6), row(7, 8 ×2))"}},
    {LayoutKind::Quarters,
     {"col(row(1, open), row(open, open))", "col(row(1, open), row(open, open))",
      "col(row(1, 2), row(open, open))", "col(row(1, 2), row(3, open))", "col(row(1, 2), row(3, 4))",
      "col(row(1, 2, 3), row(4, 5 ×2))", "col(row(1, 2, 3), row(4, 5, 6))",
      "col(row(1, 2, 3), row(4, 5, 6), 7)", "col(row(1, 2, 3), row(4, 5, 6), row(7, 8 ×2))"}},
    {LayoutKind::MainLeft,
     {"1", "1", "row(1 r, 2 1−r)", "row(1 r, col(2, 3) 1−r)", "row(1 r, col(2, 3, 4) 1−r)",
      "row(1 r, col(2, 3, 4, 5) 1−r)", "row(1 r, col(2, 3, 4, 5, 6) 1−r)",
      "row(1 r, col(2, 3, 4, 5, 6, 7) 1−r)", "row(1 r, col(2, 3, 4, 5, 6, 7, 8) 1−r)"}},
    {LayoutKind::MainRight,
     {"1", "1", "row(2 1−r, 1 r)", "row(col(2, 3) 1−r, 1 r)", "row(col(2, 3, 4) 1−r, 1 r)",
      "row(col(2, 3, 4, 5) 1−r, 1 r)", "row(col(2, 3, 4, 5, 6) 1−r, 1 r)",
      "row(col(2, 3, 4, 5, 6, 7) 1−r, 1 r)", "row(col(2, 3, 4, 5, 6, 7, 8) 1−r, 1 r)"}},
    {LayoutKind::MainTop,
     {"1", "1", "col(1 r, 2 1−r)", "col(1 r, row(2, 3) 1−r)", "col(1 r, row(2, 3, 4) 1−r)",
      "col(1 r, row(2, 3, 4, 5) 1−r)", "col(1 r, row(2, 3, 4, 5, 6) 1−r)",
      "col(1 r, row(2, 3, 4, 5, 6, 7) 1−r)", "col(1 r, row(2, 3, 4, 5, 6, 7, 8) 1−r)"}},
    {LayoutKind::Auto,
     {"1", "1", "row(1 r, 2 1−r)", "row(1 r, col(2, 3) 1−r)", "col(row(1, 2), row(3, 4))",
      "col(row(1, 2, 3), row(4, 5 ×2))", "col(row(1, 2, 3), row(4, 5, 6))",
      "col(row(1, 2, 3), row(4, 5, 6), 7)", "col(row(1, 2, 3), row(4, 5, 6), row(7, 8 ×2))"}},
};

// Returns a copy because callers pass the temporary result of build_layout, which is gone after
// the statement. Any split node will do, not just a root. For a leaf or an empty slot the failure
// is recorded and a default split returned.
LayoutNode::Split root_split(const LayoutNode& node) {
    const auto* split = node.as_split();
    EXPECT_NE(split, nullptr) << to_string(node);
    return split ? *split : LayoutNode::Split{};
}

// Every split's invariants: two or more children; only the root resizable,
// and then with two children whose weights are ratio and 1 - ratio; each pane
// index below max(n, 1) and used once.
void check_invariants(const LayoutNode& node, unsigned n, bool is_root, std::vector<int>& seen) {
    if (const auto* leaf = node.as_leaf()) {
        // With no panes the tree still holds leaf 0, so the limit is at least 1. A failed ASSERT
        // leaves only this call; the walk over the siblings goes on.
        ASSERT_LT(leaf->index, std::max(n, 1u));
        seen.at(leaf->index)++;
        return;
    }
    // Empty slots have to be ruled out before the next line, which takes for granted that the node
    // is a split.
    if (node.is_empty()) return;
    const auto& split = *node.as_split();
    ASSERT_GE(split.children.size(), 2u);
    if (split.resizable) {
        ASSERT_TRUE(is_root);
        ASSERT_EQ(split.children.size(), 2u);
        // The ratio belongs to the first child in drawing order, even when the main pane is the
        // second one.
        EXPECT_FLOAT_EQ(split.children[0].weight, split.ratio);
        EXPECT_FLOAT_EQ(split.children[0].weight + split.children[1].weight, 1.0f);
    }
    // Passing false for is_root makes any resizable split below the top a failure.
    for (const auto& child : split.children) check_invariants(child.node, n, false, seen);
}

}  // namespace

TEST(Layout, WorkedShapesForEveryKindAndZeroToEightPanes) {
    for (const auto& shapes : kShapes) {
        for (unsigned n = 0; n <= 8; ++n) {
            const auto tree = build_layout(shapes.kind, n, std::nullopt);
            EXPECT_EQ(to_string(tree), shapes.by_count[n]) << label(shapes.kind) << " with " << n << " panes";
            // One counter per pane, and one even for zero panes, since leaf 0 is counted then too.
            // The size must agree with the limit used in check_invariants.
            std::vector<int> seen(std::max(n, 1u), 0);
            check_invariants(tree, n, true, seen);
            // Only repeats are caught here; that no pane is left out is covered by the text
            // comparison above.
            for (int count : seen) EXPECT_LE(count, 1);
        }
    }
}

TEST(Layout, DefaultRatios) {
    // The ratio is the first child's weight. Main on the right has its main pane second with 0.6,
    // so the ratio is 0.4. Auto follows its shape: even halves for two panes, 0.6 for three, where
    // one pane faces a column.
    struct Case {
        LayoutKind kind;
        unsigned panes;
        float ratio;
        Resizable resizable;
    };
    const Case cases[] = {
        {LayoutKind::Columns, 2, 0.5f, Resizable::First},    {LayoutKind::Rows, 2, 0.5f, Resizable::First},
        {LayoutKind::Auto, 2, 0.5f, Resizable::First},       {LayoutKind::Auto, 3, 0.6f, Resizable::First},
        {LayoutKind::MainLeft, 4, 0.6f, Resizable::First},   {LayoutKind::MainTop, 2, 0.6f, Resizable::First},
        {LayoutKind::MainRight, 3, 0.4f, Resizable::Second},
    };
    for (const auto& c : cases) {
        const auto split = root_split(build_layout(c.kind, c.panes, std::nullopt));
        EXPECT_FLOAT_EQ(split.ratio, c.ratio) << label(c.kind) << " " << c.panes;
        EXPECT_EQ(split.resizable, c.resizable) << label(c.kind) << " " << c.panes;
    }
}

TEST(Layout, StoredSplitIsClampedAndUsedOnlyByResizableLayouts) {
    struct Case {
        LayoutKind kind;
        unsigned panes;
        double split;
        float main_share;  // weight of the main (or first) pane
    };
    const Case cases[] = {
        {LayoutKind::MainLeft, 3, 0.05, 0.2f},  {LayoutKind::MainLeft, 3, 0.95, 0.8f},
        {LayoutKind::Columns, 2, 0.3, 0.3f},    {LayoutKind::Rows, 2, -4.0, 0.2f},
        {LayoutKind::MainTop, 5, 0.75, 0.75f},  {LayoutKind::Auto, 3, 0.9, 0.8f},
        {LayoutKind::MainRight, 2, 0.01, 0.2f}, {LayoutKind::MainRight, 4, 0.99, 0.8f},
    };
    for (const auto& c : cases) {
        const auto split = root_split(build_layout(c.kind, c.panes, c.split));
        // With main on the right the main pane is drawn last, so its weight is that of child 1.
        // Clamping applies to the main pane's share, not to the first child's.
        const std::size_t main_child = c.kind == LayoutKind::MainRight ? 1 : 0;
        EXPECT_FLOAT_EQ(split.children.at(main_child).weight, c.main_share)
            << label(c.kind) << " " << c.split;
    }
    // NaN never reaches the tree as a weight.
    EXPECT_FLOAT_EQ(root_split(build_layout(LayoutKind::Columns, 2, std::nan(""))).ratio, 0.2f);
    // Ignored where there is no divider.
    for (auto kind : {LayoutKind::Grid, LayoutKind::Quarters, LayoutKind::Columns, LayoutKind::Rows})
        EXPECT_EQ(build_layout(kind, 3, 0.3), build_layout(kind, 3, std::nullopt)) << label(kind);
}

// The stored 0.7 goes to the main pane at the right, leaving 1 - 0.7 = 0.3 for the column before
// it, and that 0.3 is the ratio. Resizable::Second records that the stored share is the second
// child's, so a divider position must be turned round before it is stored.
TEST(Layout, MainOnTheRightStoresTheMainShare) {
    const auto tree = build_layout(LayoutKind::MainRight, 3, 0.7);
    const auto split = root_split(tree);
    EXPECT_FLOAT_EQ(split.children[0].weight, 0.3f);
    EXPECT_EQ(to_string(split.children[0].node), "col(2, 3)");
    EXPECT_FLOAT_EQ(split.children[1].weight, 0.7f);
    EXPECT_EQ(split.children[1].node, LayoutNode::leaf(0));
    EXPECT_FLOAT_EQ(split.ratio, 0.3f);
    EXPECT_EQ(split.resizable, Resizable::Second);
    EXPECT_EQ(split.axis, SplitAxis::SideBySide);
}

TEST(Layout, GridShortRowWeights) {
    const auto split = root_split(build_layout(LayoutKind::Grid, 5, std::nullopt));
    // Five panes leave two for a row of three columns, and the last pane takes the spare one.
    // Weights 1 and 2 add up to the three equal cells above, which keeps the column edges in line.
    const auto last_row = root_split(split.children[1].node);
    ASSERT_EQ(last_row.children.size(), 2u);
    EXPECT_FLOAT_EQ(last_row.children[0].weight, 1.0f);
    EXPECT_FLOAT_EQ(last_row.children[1].weight, 2.0f);
    EXPECT_FALSE(split.resizable);
}

TEST(Layout, LabelsAndStoredNames) {
    const std::pair<const char*, const char*> table[] = {
        {"columns", "Columns"},
        {"rows", "Rows"},
        {"grid", "Grid"},
        {"quarters", "Quarters"},
        {"main-left", "Main on the left"},
        {"main-right", "Main on the right"},
        {"main-top", "Main on top"},
        {"auto", "Auto"},
        {"spiral", "Auto"},
        {"", "Auto"},
    };
    // A name that is not known, such as spiral, gives Auto and not an error, so a stored layout
    // can always be read. Several stored names can thus share one label.
    for (const auto& [stored, shown] : table) EXPECT_EQ(label(layout_from_name(stored)), shown) << stored;
}

TEST(Layout, EqualChildrenKeepsOrder) {
    // The leaves are given out of order with an empty slot between them, so sorting by index or
    // skipping empty slots would show. The empty slot gets weight 1 like the others and so keeps
    // its room.
    const auto children = equal_children({LayoutNode::leaf(2), LayoutNode::empty(), LayoutNode::leaf(0)});
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].node, LayoutNode::leaf(2));
    EXPECT_TRUE(children[1].node.is_empty());
    EXPECT_EQ(children[2].node, LayoutNode::leaf(0));
    for (const auto& c : children) EXPECT_FLOAT_EQ(c.weight, 1.0f);
}
