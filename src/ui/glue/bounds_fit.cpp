/*
 * Decides where windows open and how large they may be. The placement functions work on plain
 * rectangles in double and float, while small helpers read those rectangles from Qt's screens.
 * Fitting happens in two stages: a placement is computed before the window is shown, and once the
 * window is exposed, FrameFit repeats the fit with the real frame margins, which Qt can only
 * report then. Saved rectangles are tested against full screen geometry, whereas fitting uses the
 * available geometry without panels.
 */
#include "ui/glue/bounds_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace korvid {

namespace {

// Waits for the first exposure of a window, then fits it with its frame (fit_frame_once_shown).
class FrameFit : public QObject {
public:
    // Child of the widget, so it is destroyed with it if no exposure ever comes. The size is
    // recorded now, and fit() later compares against it to notice a resize in between.
    FrameFit(QWidget& widget, QWindow& window) : QObject(&widget), widget_(&widget), placed_(widget.size()) {
        window.installEventFilter(this);
    }

protected:
    // Returns false on every path, so the window still handles its own events. Expose is also sent
    // when a window becomes hidden, hence the isExposed() check; removing the filter makes the fit
    // happen once.
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (e->type() != QEvent::Expose || !window || !window->isExposed()) return false;
        window->removeEventFilter(this);
        // After the exposure is handled; the window may be resized then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                fit();
                deleteLater();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    void fit() {
        QWidget* w = widget_;
        if (!w || !w->windowHandle()) return;
        if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
        // Resized since it was placed (by the user, or by korvid on purpose): left as it is.
        if (w->size() != placed_) return;
        // geometry() leaves the frame out, so the margins are handed over separately and
        // fit_into_area works out the inner rectangle.
        const QMargins m = w->windowHandle()->frameMargins();
        const QRect g = w->geometry();
        const Placement at{float(g.x()), float(g.y()), float(g.width()), float(g.height()), false};
        const Placement fitted = fit_into_area(
            at, available_area_for(at),
            FrameMargins{double(m.left()), double(m.top()), double(m.right()), double(m.bottom())});
        // An unchanged placement means the window fits; it is then not touched, so its position
        // stays as it is.
        if (fitted != at)
            w->setGeometry(
                QRect(qRound(fitted.x), qRound(fitted.y), qRound(fitted.width), qRound(fitted.height)));
    }

    QPointer<QWidget> widget_;
    QSize placed_;
};

}  // namespace

Placement bounds_fit_displays(const std::optional<WindowBounds>& saved, const Placement& fallback,
                              std::span<const DisplayRect> displays) {
    Placement windowed_default = fallback;
    windowed_default.maximized = false;
    if (!saved) return windowed_default;
    const WindowBounds& b = *saved;
    // A rectangle that is not made of finite numbers is never used.
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height))
        return windowed_default;
    if (b.width < kMinSavedWidth || b.height < kMinSavedHeight) return windowed_default;
    for (const DisplayRect& d : displays) {
        // Negative when the two lie apart. On a display spanning 0 to 1920, a rectangle at x 1820
        // and 800 wide overlaps by 100 and is passed over; at x 1800 it overlaps by 120 and is
        // accepted.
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
    // Centres on the full screen, not the available area: 800 x 600 on a 1920 x 1080 screen at the
    // origin lands at 560, 240.
    if (QScreen* s = QGuiApplication::primaryScreen()) area.moveCenter(QRectF(s->geometry()).center());
    return Placement{float(area.x()), float(area.y()), float(width), float(height), false};
}

Placement bounds_fit_displays(const std::optional<WindowBounds>& saved, const Placement& fallback) {
    const std::vector<DisplayRect> displays = display_rects();
    return bounds_fit_displays(saved, fallback, displays);
}

Placement cascade_from(const Placement& from, std::span<const Placement> open, const DisplayRect& area,
                       double step) {
    // An empty area switches off both the size limit and the return to the corner.
    const bool bounded = area.width > 0 && area.height > 0;
    double width = from.width, height = from.height;
    if (bounded) {
        width = std::min(width, area.width);
        height = std::min(height, area.height);
    }
    // Compares top-left corners only, with half a pixel of tolerance because placements are stored
    // as float.
    const auto taken = [&](double x, double y) {
        return std::any_of(open.begin(), open.end(), [&](const Placement& p) {
            return std::abs(p.x - x) < 0.5 && std::abs(p.y - y) < 0.5;
        });
    };
    double x = from.x, y = from.y;
    // One try more than there are open windows passes them all on a straight
    // run; when the steps come round to taken places only, the last one is used.
    for (std::size_t tries = 0; tries <= open.size(); ++tries) {
        x += step;
        y += step;
        // Also catches a start outside the area on the left or top. The corner it returns to is
        // tested by taken() like any other place, and the size limit above guarantees that the
        // window fits there.
        if (bounded && (x < area.x || y < area.y || x + width > area.x + area.width ||
                        y + height > area.y + area.height)) {
            x = area.x;
            y = area.y;
        }
        if (!taken(x, y)) break;
    }
    return Placement{float(x), float(y), float(width), float(height), false};
}

namespace {

// The usable area of `screen`, else of the primary screen; empty without any.
DisplayRect available_area_of(QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect a = screen->availableGeometry();
    return {double(a.x()), double(a.y()), double(a.width()), double(a.height())};
}

}  // namespace

DisplayRect available_area_at(double x, double y) {
    return available_area_of(QGuiApplication::screenAt(QPointF(x, y).toPoint()));
}

Placement fit_into_area(const Placement& p, const DisplayRect& area, const FrameMargins& frame) {
    if (area.width <= 0 || area.height <= 0) return p;
    Placement out = p;
    const double frame_width = frame.left + frame.right, frame_height = frame.top + frame.bottom;
    // With an area 1920 wide and borders of 1 on each side, a window 1920 wide needs 1922, so it
    // becomes 1918 wide at x 1. Width and height are handled independently; a frame larger than
    // the area gives size 0, not a negative one.
    if (double(p.width) + frame_width > area.width) {
        out.width = float(std::max(0.0, area.width - frame_width));
        out.x = float(area.x + frame.left);
    }
    if (double(p.height) + frame_height > area.height) {
        out.height = float(std::max(0.0, area.height - frame_height));
        out.y = float(area.y + frame.top);
    }
    return out;
}

DisplayRect available_area_for(const Placement& p) {
    const QRectF rect(p.x, p.y, p.width, p.height);
    QScreen* best = nullptr;
    double best_overlap = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRectF shared = rect.intersected(QRectF(s->geometry()));
        const double overlap = shared.width() * shared.height();
        // Strictly greater, so equal overlaps go to the earlier screen, and no overlap leaves best
        // null, which makes available_area_of use the primary screen.
        if (overlap > best_overlap) {
            best = s;
            best_overlap = overlap;
        }
    }
    return available_area_of(best);
}

void fit_frame_once_shown(QWidget& window) {
    // Without a platform window there is nothing to watch and nothing happens, hence the call
    // after show(). The widget owns the new object, which deletes itself after fitting.
    if (QWindow* handle = window.windowHandle()) new FrameFit(window, *handle);
}

}  // namespace korvid
