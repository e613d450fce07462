/*
 * Checks how a layout tree is turned into whole-pixel rectangles, where the divider's hit area
 * lies, and how a pointer position becomes a share again. Most tests send a tree from build_layout
 * through layout_geometry and look cells up by kind and number, so the order of the cell list does
 * not matter. Where rounding is involved, edges are compared with each other instead of with fixed
 * numbers. The tests share no state and can run in any order.
 */
#include "layout/geometry.h"

#include <gtest/gtest.h>

using namespace korvid;

namespace {

// Panes are numbered from 0 and open slots from 1, and the two ranges overlap, so the kind must
// match too. The pointer refers into g and is valid only as long as g is.
const LayoutSlot* slot(const LayoutGeometry& g, LayoutSlot::Kind kind, unsigned number) {
    for (const auto& s : g.cells)
        if (s.kind == kind && s.number == number) return &s;
    return nullptr;
}

// A missing pane is recorded as a failure and gives an empty rectangle, so the test goes on.
// ASSERT_NE cannot be used here because it returns without a value.
PixelRect pane(const LayoutGeometry& g, unsigned index) {
    const auto* s = slot(g, LayoutSlot::Kind::Pane, index);
    EXPECT_NE(s, nullptr) << "pane " << index;
    return s ? s->rect : PixelRect{};
}

}  // namespace

TEST(LayoutGeometry, GridOfFiveAtThousandBySixHundred) {
    const auto g = layout_geometry(build_layout(LayoutKind::Grid, 5, std::nullopt), {0, 0, 1000, 600});
    ASSERT_EQ(g.cells.size(), 5u);
    EXPECT_FALSE(g.divider);
    // Two rows of 299.5 px with a 1 px gap.
    EXPECT_EQ(pane(g, 0).y, 0);
    // The rows may round to 299 and 300 pixels either way round, so only the one-pixel gap between
    // them and the outer edge are fixed.
    EXPECT_EQ(pane(g, 3).y, pane(g, 0).bottom() + 1);
    EXPECT_EQ(pane(g, 3).bottom(), 600);
    // Top row: three cells, 1 px gaps, the last reaching the right edge.
    EXPECT_EQ(pane(g, 0).x, 0);
    EXPECT_EQ(pane(g, 1).x, pane(g, 0).right() + 1);
    EXPECT_EQ(pane(g, 2).x, pane(g, 1).right() + 1);
    EXPECT_EQ(pane(g, 2).right(), 1000);
    // Bottom row: pane 5 is twice pane 4 and ends where pane 3 ends.
    EXPECT_EQ(pane(g, 4).x, pane(g, 3).right() + 1);
    EXPECT_EQ(pane(g, 4).right(), pane(g, 2).right());
    // The bottom row has one gap, leaving 999 pixels to split as 333 and 666. The top row has two,
    // leaving 998, or about 332.67 a cell. Rounding can therefore move these edges by one pixel,
    // which the tolerance allows.
    EXPECT_NEAR(pane(g, 4).width, 2 * pane(g, 3).width, 1);
    EXPECT_NEAR(pane(g, 3).right(), pane(g, 0).right(), 1);
    // Nothing overlaps and everything but the gaps is covered.
    long area = 0;
    for (const auto& s : g.cells) area += long(s.rect.width) * s.rect.height;
    // The gaps are subtracted from the full area: 1000 pixels for the line between the rows, two
    // lines as high as the top row, and one as high as the bottom row. An overlap or a hole would
    // change the sum.
    EXPECT_EQ(area, 1000L * 600 - 1000 - 2L * pane(g, 0).height - pane(g, 3).height);
}

TEST(LayoutGeometry, EdgesStayAlignedAcrossRowsAtAnyWidth) {
    // Grid with four panes: both rows split at the same pixel for every width.
    for (int width = 50; width <= 1400; width += 7) {
        const auto g = layout_geometry(build_layout(LayoutKind::Grid, 4, std::nullopt), {10, 20, width, 300});
        EXPECT_EQ(pane(g, 0).right(), pane(g, 2).right()) << width;
        EXPECT_EQ(pane(g, 1).x, pane(g, 3).x) << width;
        EXPECT_EQ(pane(g, 1).right(), 10 + width) << width;
        EXPECT_EQ(pane(g, 1).x - pane(g, 0).right(), 1) << width;
    }
}

TEST(LayoutGeometry, OpenSlotsAreNumberedInTreeOrder) {
    // The size is chosen to divide evenly: 801 less the gap is two times 400, and 601 less the gap
    // is two times 300. The second column thus starts at 401 and the second row at 301.
    const auto g = layout_geometry(build_layout(LayoutKind::Quarters, 1, std::nullopt), {0, 0, 801, 601});
    ASSERT_EQ(g.cells.size(), 4u);
    EXPECT_EQ(pane(g, 0), (PixelRect{0, 0, 400, 300}));
    const auto* top_right = slot(g, LayoutSlot::Kind::Open, 1);
    const auto* bottom_left = slot(g, LayoutSlot::Kind::Open, 2);
    const auto* bottom_right = slot(g, LayoutSlot::Kind::Open, 3);
    ASSERT_TRUE(top_right && bottom_left && bottom_right);
    EXPECT_EQ(top_right->rect, (PixelRect{401, 0, 400, 300}));
    EXPECT_EQ(bottom_left->rect, (PixelRect{0, 301, 400, 300}));
    EXPECT_EQ(bottom_right->rect, (PixelRect{401, 301, 400, 300}));
}

TEST(LayoutGeometry, DividerSitsOnTheRatioWithAnEightPixelHitArea) {
    // The hit area starts four pixels before the ratio's position and spans the other direction
    // fully. Main on the left uses its default of 0.6 here: 100 + 600 - 4 = 696. Main on top at
    // 0.25 gives 40 + 100 - 4 = 136.
    struct Case {
        LayoutKind kind;
        std::optional<double> split;
        PixelRect bounds;
        PixelRect hit;
    };
    const Case cases[] = {
        // Main on the right, stored 0.6: the divider at 40 % of the width.
        {LayoutKind::MainRight, 0.6, {0, 0, 1000, 600}, {396, 0, 8, 600}},
        {LayoutKind::MainLeft, std::nullopt, {100, 50, 1000, 600}, {696, 50, 8, 600}},
        {LayoutKind::MainTop, 0.25, {0, 40, 800, 400}, {0, 136, 800, 8}},
        {LayoutKind::Rows, std::nullopt, {0, 0, 300, 200}, {0, 96, 300, 8}},
    };
    for (const auto& c : cases) {
        // Rows has a divider only with exactly two panes; with three its tree is not resizable.
        const unsigned panes = c.kind == LayoutKind::Rows ? 2 : 3;
        const auto g = layout_geometry(build_layout(c.kind, panes, c.split), c.bounds);
        ASSERT_TRUE(g.divider) << label(c.kind);
        EXPECT_EQ(g.divider->hit, c.hit) << label(c.kind);
    }
    // No divider without a resizable root.
    for (auto kind : {LayoutKind::Grid, LayoutKind::Quarters, LayoutKind::Columns})
        EXPECT_FALSE(layout_geometry(build_layout(kind, 3, std::nullopt), {0, 0, 500, 500}).divider)
            << label(kind);
    // A single pane gives no split at all, so even a layout with a main pane has nothing to drag.
    EXPECT_FALSE(
        layout_geometry(build_layout(LayoutKind::MainLeft, 1, std::nullopt), {0, 0, 500, 500}).divider);
}

TEST(LayoutGeometry, DividerShareFromPointer) {
    // The bounds start at 100, so the offset must be taken off first: (400 - 100) / 1000 is 0.3,
    // where the bare pointer would give 0.4. For Second the share is turned round to 0.7. Far
    // outside the bounds the result stays within 0.2 and 0.8.
    const PixelRect b{100, 0, 1000, 600};
    struct Case {
        double pointer;
        SplitAxis axis;
        Resizable resizable;
        float share;
    };
    const Case cases[] = {
        {400, SplitAxis::SideBySide, Resizable::First, 0.3f},
        {400, SplitAxis::SideBySide, Resizable::Second, 0.7f},  // main on the right stores its own share
        {-5000, SplitAxis::SideBySide, Resizable::First, 0.2f},
        {5000, SplitAxis::SideBySide, Resizable::First, 0.8f},
        {-5000, SplitAxis::SideBySide, Resizable::Second, 0.8f},
        {300, SplitAxis::Stacked, Resizable::First, 0.5f},
        {9000, SplitAxis::Stacked, Resizable::First, 0.8f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(divider_share(c.pointer, b, c.axis, c.resizable), c.share) << c.pointer;
}

// Eight panes make three rows, the fullest with three cells, so two gaps are needed each way. At
// size 2 they use up all the room and below that they do not fit, yet no cell may get a negative
// size or pass the bounds.
TEST(LayoutGeometry, TinyBoundsNeverGoNegative) {
    for (int size : {0, 1, 2, 5}) {
        const auto g = layout_geometry(build_layout(LayoutKind::Grid, 8, std::nullopt), {0, 0, size, size});
        for (const auto& s : g.cells) {
            EXPECT_GE(s.rect.width, 0);
            EXPECT_GE(s.rect.height, 0);
            EXPECT_LE(s.rect.right(), size);
            EXPECT_LE(s.rect.bottom(), size);
        }
    }
}
