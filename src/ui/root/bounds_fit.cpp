/*
 * Decides where a window opens: at its saved rectangle if enough of it would show on a display,
 * else at the caller's fallback. The three-argument bounds_fit_displays does the checking on plain
 * numbers; the shorter one feeds it the screens connected now.
 */
#include "ui/root/bounds_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace korvid {

Placement bounds_fit_displays(const std::optional<WindowBounds>& saved, const Placement& fallback,
                              std::span<const DisplayRect> displays) {
    Placement windowed_default = fallback;
    // The fallback never opens maximized, whatever the caller passed.
    windowed_default.maximized = false;
    if (!saved) return windowed_default;
    const WindowBounds& b = *saved;
    // A rectangle that is not made of finite numbers is never used.
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height))
        return windowed_default;
    if (b.width < kMinSavedWidth || b.height < kMinSavedHeight) return windowed_default;
    for (const DisplayRect& d : displays) {
        // Negative when the two are apart. A window at x 1800, 800 wide, on a display from 0 to
        // 1920 overlaps by 1920 - 1800 = 120. One display must meet both minimums alone; overlaps
        // are not added up.
        const double overlap_x = std::min(b.x + b.width, d.x + d.width) - std::max(b.x, d.x);
        if (overlap_x < kMinOverlapX) continue;
        const double overlap_y = std::min(b.y + b.height, d.y + d.height) - std::max(b.y, d.y);
        if (overlap_y >= kMinOverlapY) {
            return Placement{static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
                             static_cast<float>(b.height), b.maximized};
        }
    }
    return windowed_default;
}

std::vector<DisplayRect> display_rects() {
    std::vector<DisplayRect> out;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        out.push_back({double(g.x()), double(g.y()), double(g.width()), double(g.height())});
    }
    return out;
}

Placement centred_default(double width, double height) {
    QRectF area(0, 0, width, height);
    // On a 1920 x 1080 screen at the origin, 1280 x 800 lands at (320, 140). With no primary
    // screen it stays at (0, 0).
    if (QScreen* s = QGuiApplication::primaryScreen()) area.moveCenter(QRectF(s->geometry()).center());
    return Placement{float(area.x()), float(area.y()), float(width), float(height), false};
}

Placement bounds_fit_displays(const std::optional<WindowBounds>& saved, const Placement& fallback) {
    const std::vector<DisplayRect> displays = display_rects();
    return bounds_fit_displays(saved, fallback, displays);
}

}  // namespace korvid
