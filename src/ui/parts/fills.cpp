#include "ui/parts/fills.h"

#include <QPainter>
#include <algorithm>

namespace korvid {

namespace {

// Qt's span blender hands a fill of about a hundred lines or more to its thread pool.
constexpr int kBandHeight = 64;

}  // namespace

void fill_exposed(QPainter& p, const QRegion& exposed, const QRect& area, const QColor& color) {
    for (const QRect& piece : exposed) {
        const QRect r = piece & area;
        if (r.isEmpty()) continue;
        if (color.alpha() == 255) {
            p.fillRect(r, color);
            continue;
        }
        // A translucent colour is blended span by span: in bands low enough to stay on
        // this thread.
        for (int top = r.top(); top <= r.bottom(); top += kBandHeight)
            p.fillRect(QRect(r.left(), top, r.width(), std::min(kBandHeight, r.bottom() + 1 - top)), color);
    }
}

QColor over(const QColor& top, const QColor& below) {
    if (below.alpha() != 255) return top;
    const double a = top.alphaF();
    const auto mix = [a](double t, double b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), below.redF())), float(mix(top.greenF(), below.greenF())),
                            float(mix(top.blueF(), below.blueF())));
}

}  // namespace korvid
