#pragma once
// Where a window with a saved rectangle opens. A saved rectangle is used only
// when it is big enough and lies far enough on one of the displays; otherwise
// the window opens at its default rectangle. Main windows and pop-out windows
// share the rule.

#include <optional>
#include <span>
#include <vector>

#include "model/store_data.h"

class QWidget;

namespace korvid {

// One display, in logical pixels, as the platform reports it.
struct DisplayRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DisplayRect&) const = default;
};

// Where a window goes: its rectangle and whether it opens maximized (the
// rectangle is then the one it returns to).
struct Placement {
    float x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
    bool operator==(const Placement&) const = default;
};

// Smallest saved rectangle that is used at all.
inline constexpr double kMinSavedWidth = 200, kMinSavedHeight = 120;
// How far a saved rectangle must lie on one display to be used.
inline constexpr double kMinOverlapX = 120, kMinOverlapY = 60;

// The saved rectangle (maximized when it says so) when it is at least
// 200 x 120 and overlaps some display, tried in order, by at least 120 px
// horizontally and 60 px vertically; the default, windowed, in every other
// case (nothing saved, too small, not a finite number, off every display, no
// display).
Placement bounds_fit_displays(const std::optional<WindowBounds>& saved, const Placement& fallback,
                              std::span<const DisplayRect> displays);

// The platform's displays, in its order.
std::vector<DisplayRect> display_rects();

// A windowed rectangle of the given size centred on the primary display
// (at the origin when there is none).
Placement centred_default(double width, double height);

// bounds_fit_displays over the platform's displays.
Placement bounds_fit_displays(const std::optional<WindowBounds>& saved, const Placement& fallback);

// What the window system draws around a window's inside (title bar and borders), in
// logical pixels.
struct FrameMargins {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FrameMargins&) const = default;
};

// A window made to fit `area`, the usable part of the display it opens on: when it is,
// with its frame, wider than the area, it takes the area's width and its left edge;
// when it is higher, the area's height and its top edge. A window that fits keeps its
// size and its place (a saved place may lie partly off the display). The maximized flag
// is kept; the rectangle is then the one it returns to. Without an area (empty) nothing
// changes.
Placement fit_into_area(const Placement& p, const DisplayRect& area, const FrameMargins& frame = {});

// The usable part (without panels and docks) of the display the rectangle lies on most,
// the primary display's when it lies on none; empty when there is no display.
DisplayRect available_area_for(const Placement& p);

// Once the window is first shown in full, when the window system has put its frame
// around it, fits it with that frame into the usable area of its display
// (fit_into_area). A maximized or full-screen window, and one resized since it was
// shown, are left alone. Call it after the window's first show().
void fit_frame_once_shown(QWidget& window);

// How far a new window opens from the one it cascades from, right and down
// (about a title bar's height).
inline constexpr double kCascadeStep = 32;

// Where a new window opens while other windows are open: `from` (the current
// window's rectangle) moved `step` px right and down, windowed, its size kept
// but never larger than `area` (the usable part of the display `from` is on).
// When the moved rectangle would leave `area`, it starts again at the area's
// top-left corner. A place where one of `open` already has its top-left corner
// is passed by another step, so that no two windows open exactly on top of
// each other. Without an area (empty) it only moves.
Placement cascade_from(const Placement& from, std::span<const Placement> open, const DisplayRect& area,
                       double step = kCascadeStep);

// The usable part (without panels and docks) of the display the point lies on,
// the primary display when it lies on none; empty when there is no display.
DisplayRect available_area_at(double x, double y);

}  // namespace korvid
