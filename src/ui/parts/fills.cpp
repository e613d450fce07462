#include "ui/parts/fills.h"

#include <QPainter>

namespace korvid {

void fill_exposed(QPainter& p, const QRegion& exposed, const QRect& area, const QColor& color) {
    for (const QRect& piece : exposed) {
        const QRect r = piece & area;
        if (!r.isEmpty()) p.fillRect(r, color);
    }
}

QColor over(const QColor& top, const QColor& below) {
    const double a = top.alphaF();
    const auto mix = [a](double t, double b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), below.redF())), float(mix(top.greenF(), below.greenF())),
                            float(mix(top.blueF(), below.blueF())));
}

}  // namespace korvid
