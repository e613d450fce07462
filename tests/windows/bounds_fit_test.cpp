// Where a saved window rectangle opens.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/glue/bounds_fit.h"

namespace korvid {
namespace {

// Comparisons with NaN are false, so a plain "smaller than the minimum" test would let it through;
// each of the four fields gets a row with it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Centred on kDisplay: (1600 - 1280) / 2 = 160 and (1000 - 800) / 2 = 100. No row saves this
// rectangle, so a result equal to it means the saved one was refused.
const Placement kDefault{160, 100, 1280, 800, false};
const DisplayRect kDisplay{0, 0, 1600, 1000};
// Shares the edge x = 1600 with kDisplay, so a window can straddle both without a gap.
const DisplayRect kRightDisplay{1600, 0, 1920, 1080};

struct Case {
    const char* name;
    std::optional<WindowBounds> saved;
    std::vector<DisplayRect> displays;
    Placement want;
};

// Saved bounds hold doubles and a Placement floats; the whole numbers used here convert exactly,
// so the rows can be compared for equality.
Placement saved_at(double x, double y, double w, double h, bool max = false) {
    return Placement{float(x), float(y), float(w), float(h), max};
}

// A saved rectangle is kept unchanged when it is finite, at least 200 x 120, and overlaps a single
// display by at least 120 px across and 60 px down. Otherwise the default is used whole, so a
// refused maximized window loses its flag too.
TEST(BoundsFitDisplays, Table) {
    // The limits are tested from both sides. On the left edge, -680 + 800 = 120 and -540 + 600 =
    // 60, just enough. The split window covers x 1500 to 1700, 100 px on each display: overlaps
    // are not added up, so it is refused although 200 px are visible.
    const std::vector<Case> cases = {
        {"nothing saved", std::nullopt, {kDisplay}, kDefault},
        {"199 wide", WindowBounds{10, 10, 199, 600, false}, {kDisplay}, kDefault},
        {"119 high", WindowBounds{10, 10, 600, 119, false}, {kDisplay}, kDefault},
        {"200 x 120 on a display",
         WindowBounds{50, 60, 200, 120, false},
         {kDisplay},
         saved_at(50, 60, 200, 120)},
        // Overlap of the only display: 119 px horizontally.
        {"overlap 119 x", WindowBounds{1600 - 119, 100, 800, 600, false}, {kDisplay}, kDefault},
        {"overlap 120 x, 59 y", WindowBounds{1600 - 120, 1000 - 59, 800, 600, false}, {kDisplay}, kDefault},
        {"overlap 120 x, 60 y",
         WindowBounds{1600 - 120, 1000 - 60, 800, 600, false},
         {kDisplay},
         saved_at(1480, 940, 800, 600)},
        {"overlap on the left edge",
         WindowBounds{-680, -540, 800, 600, false},
         {kDisplay},
         saved_at(-680, -540, 800, 600)},
        {"maximized and fitting",
         WindowBounds{100, 80, 900, 700, true},
         {kDisplay},
         saved_at(100, 80, 900, 700, true)},
        {"maximized off every display drops the flag",
         WindowBounds{5000, 80, 900, 700, true},
         {kDisplay},
         kDefault},
        {"width NaN", WindowBounds{10, 10, kNaN, 600, false}, {kDisplay}, kDefault},
        {"height NaN", WindowBounds{10, 10, 600, kNaN, false}, {kDisplay}, kDefault},
        {"x NaN", WindowBounds{kNaN, 10, 600, 600, false}, {kDisplay}, kDefault},
        {"y NaN", WindowBounds{10, kNaN, 600, 600, false}, {kDisplay}, kDefault},
        {"infinite width",
         WindowBounds{10, 10, std::numeric_limits<double>::infinity(), 600, false},
         {kDisplay},
         kDefault},
        {"no display", WindowBounds{10, 10, 800, 600, false}, {}, kDefault},
        {"second display fits",
         WindowBounds{2000, 100, 800, 600, false},
         {kDisplay, kRightDisplay},
         saved_at(2000, 100, 800, 600)},
        {"split across two displays, neither enough",
         WindowBounds{1600 - 100, 100, 200, 600, false},
         {kDisplay, kRightDisplay},
         kDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Placement got = bounds_fit_displays(c.saved, kDefault, c.displays);
        EXPECT_EQ(got, c.want) << got.x << "," << got.y << " " << got.width << "x" << got.height << " max "
                               << got.maximized;
    }
}

// With nothing saved, the fallback's own maximized flag must be cleared, not passed on.
TEST(BoundsFitDisplays, DefaultIsAlwaysWindowed) {
    Placement maximized_default = kDefault;
    maximized_default.maximized = true;
    EXPECT_FALSE(
        bounds_fit_displays(std::nullopt, maximized_default, std::vector<DisplayRect>{kDisplay}).maximized);
}

// A new window opens 32 px right of and below the one it comes from. If it would leave the area
// there, it starts at the area's top-left, and places already taken by open windows are stepped
// over.
TEST(CascadeFrom, Table) {
    // Only 160 px of height are left beside an 800 px window, so in several rows the bottom edge
    // decides.
    const DisplayRect area{0, 0, 1600, 960};  // a 40 px panel below
    const Placement at{160, 100, 1280, 800, false};
    struct CascadeCase {
        const char* name;
        Placement from;
        std::vector<Placement> open;
        DisplayRect area;
        Placement want;
    };
    // From (288, 128) the step ends at 320 + 1280 = 1600 and 160 + 800 = 960, which still fits.
    // From (200, 140) the bottom would be 172 + 800 = 972, so it wraps. From (310, 150) the right
    // edge would be 1622: it wraps to (0, 0), which is taken, and goes on to (32, 32). The window
    // there is 500 x 400, so a place counts as taken by its corner, whatever the size. When the
    // window fills the area, no free place exists and the taken top-left is accepted.
    const std::vector<CascadeCase> cases = {
        {"one step right and down, same size", at, {at}, area, {192, 132, 1280, 800, false}},
        {"a maximized window cascades windowed",
         {160, 100, 1280, 800, true},
         {at},
         area,
         {192, 132, 1280, 800}},
        {"exactly reaching the area's corner still fits",
         {288, 128, 1280, 800},
         {},
         area,
         {320, 160, 1280, 800}},
        {"leaving the bottom starts again at the top-left",
         {200, 140, 1280, 800},
         {},
         area,
         {0, 0, 1280, 800}},
        {"leaving the right starts again at the top-left", {300, 10, 1280, 800}, {}, area, {0, 0, 1280, 800}},
        {"a window left of the area starts at its top-left",
         {-900, 100, 800, 600},
         {},
         area,
         {0, 0, 800, 600}},
        {"the area of a second display",
         {1700, 50, 800, 600},
         {},
         {1600, 0, 1920, 1050},
         {1732, 82, 800, 600}},
        {"larger than the area: the area's size", {0, 0, 2000, 1200}, {}, area, {0, 0, 1600, 960}},
        {"a place taken by an open window is passed",
         at,
         {at, {192, 132, 1280, 800}},
         {0, 0, 1920, 1080},
         {224, 164, 1280, 800}},
        {"a taken top-left after wrapping is passed too",
         {310, 150, 1280, 800},
         {{310, 150, 1280, 800}, {0, 0, 500, 400}},
         area,
         {32, 32, 1280, 800}},
        {"every place taken: stops, never loops",
         {0, 0, 1600, 960},
         {{0, 0, 1600, 960}},
         area,
         {0, 0, 1600, 960}},
        {"no display: only moves", at, {at}, DisplayRect{}, {192, 132, 1280, 800}},
    };
    for (const CascadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The open list may be empty or leave out the source window; the step is taken from c.from
        // either way.
        const Placement got = cascade_from(c.from, c.open, c.area);
        EXPECT_EQ(got, c.want) << got.x << "," << got.y << " " << got.width << "x" << got.height << " max "
                               << got.maximized;
    }
}

// Width and height are handled separately: an axis that is too large takes the area's start and
// size less the frame, while one that fits keeps its position and size, even where it reaches past
// the area.
TEST(FitIntoArea, Table) {
    // A 1600 x 1000 screen scaled to 200 %.
    const DisplayRect small{0, 0, 800, 500};
    // Takes 2 + 2 = 4 px from the width and 30 + 2 = 32 px from the height, leaving 796 x 468 at
    // (2, 30) in the small area.
    const FrameMargins frame{2, 30, 2, 2};
    struct FitCase {
        const char* name;
        Placement p;
        DisplayRect area;
        FrameMargins frame;
        Placement want;
    };
    // Placements are given without their frame: a height of 469 needs 469 + 32 = 501 px, one more
    // than 500, so it becomes 468 at y = 30 while x stays 40. In the first row -240 is (800 -
    // 1280) / 2, a centred window larger than its screen. An empty area changes nothing, even with
    // a frame. Unlike cascading, fitting keeps the maximized flag.
    const std::vector<FitCase> cases = {
        {"the default centred on a small screen", {-240, -150, 1280, 800}, small, {}, {0, 0, 800, 500}},
        {"a window that fits stays", {100, 50, 600, 400}, small, {}, {100, 50, 600, 400}},
        {"one exactly as large as the area stays", {0, 0, 800, 500}, small, {}, {0, 0, 800, 500}},
        {"one that fits but lies partly off the display keeps its place",
         {500, 300, 600, 400},
         small,
         {},
         {500, 300, 600, 400}},
        {"too wide only: the area's width, the rest kept",
         {100, 20, 1000, 400},
         small,
         {},
         {0, 20, 800, 400}},
        {"too high only: the area's height, the rest kept",
         {100, 20, 600, 900},
         small,
         {},
         {100, 0, 600, 500}},
        {"maximized keeps the flag", {-240, -150, 1280, 800, true}, small, {}, {0, 0, 800, 500, true}},
        {"with its frame the area's size: inside the frame",
         {0, 0, 800, 500},
         small,
         frame,
         {2, 30, 796, 468}},
        {"with its frame it still fits", {100, 100, 600, 300}, small, frame, {100, 100, 600, 300}},
        {"one pixel too high with its frame", {40, 100, 600, 469}, small, frame, {40, 30, 600, 468}},
        {"a second display below a panel",
         {1500, 0, 2500, 1200},
         {1600, 40, 1920, 1040},
         {},
         {1600, 40, 1920, 1040}},
        {"no display: unchanged", {-240, -150, 1280, 800}, DisplayRect{}, frame, {-240, -150, 1280, 800}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Placement got = fit_into_area(c.p, c.area, c.frame);
        EXPECT_EQ(got, c.want) << got.x << "," << got.y << " " << got.width << "x" << got.height << " max "
                               << got.maximized;
    }
}

}  // namespace
}  // namespace korvid
