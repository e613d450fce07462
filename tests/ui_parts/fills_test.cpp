// Background fills cut to the paint event's region: the same pixels as a plain fill
// through the same clip, and a translucent colour over a known one as one opaque colour.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "ui/parts/fills.h"

namespace korvid {
namespace {

// A widget's clip with opaque children: a ring round a hole, and a strip cut off below.
QRegion many_rectangles() {
    return QRegion(0, 0, 300, 400).subtracted(QRegion(20, 30, 250, 330)).subtracted(QRegion(0, 380, 120, 20));
}

QImage blank() {
    QImage img(300, 400, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(20, 30, 40));
    return img;
}

TEST(FillExposed, SamePixelsAsAPlainFillThroughTheClip) {
    struct Case {
        const char* name;
        QRect area;
        QColor color;
    };
    const Case cases[] = {
        {"opaque, the whole widget", {0, 0, 300, 400}, QColor(200, 100, 50)},
        {"translucent, the whole widget", {0, 0, 300, 400}, QColor(200, 100, 50, 90)},
        {"translucent, a one-pixel column across band edges", {0, 0, 1, 400}, QColor(255, 255, 255, 30)},
        {"translucent, a column as tall as two bands and one line", {290, 5, 4, 129}, QColor(0, 255, 0, 128)},
        {"opaque, an area partly outside the clip", {10, 10, 100, 100}, QColor(0, 0, 255)},
        {"an empty area", {50, 50, 0, 10}, QColor(255, 0, 0)},
    };
    const QRegion exposed = many_rectangles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage plain = blank(), cut = blank();
        {
            QPainter p(&plain);
            p.setClipRegion(exposed);
            p.fillRect(c.area, c.color);
        }
        {
            QPainter p(&cut);
            p.setClipRegion(exposed);
            fill_exposed(p, exposed, c.area, c.color);
        }
        EXPECT_EQ(cut, plain);
    }
}

TEST(FillOver, ATranslucentColourOverAnOpaqueOneIsWhatQtBlends) {
    const QColor below(30, 34, 40);
    for (const QColor top : {QColor(255, 255, 255, 26), QColor(120, 200, 80, 140), QColor(5, 5, 5, 255),
                             QColor(250, 10, 90, 0)}) {
        SCOPED_TRACE(top.name(QColor::HexArgb).toStdString());
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        img.fill(below);
        QPainter(&img).fillRect(0, 0, 1, 1, top);
        const QColor blended = img.pixelColor(0, 0), made = over(top, below);
        EXPECT_EQ(made.alpha(), 255);
        EXPECT_LE(std::abs(made.red() - blended.red()), 1);
        EXPECT_LE(std::abs(made.green() - blended.green()), 1);
        EXPECT_LE(std::abs(made.blue() - blended.blue()), 1);
    }
    // Over a colour that is not opaque, what lies beneath is not known: the colour stays as it is.
    EXPECT_EQ(over(QColor(1, 2, 3, 40), QColor(9, 9, 9, 200)), QColor(1, 2, 3, 40));
}

}  // namespace
}  // namespace korvid
