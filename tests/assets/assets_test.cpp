/*
 * Compares the embedded assets with the files of the source tree, then looks at what the SVG
 * images contain and how they paint. The expected bytes come from the folder named by
 * KORVID_SOURCE_DIR, the actual ones from Assets::load. XML inspection gives the structure of an
 * image, and rendering into a blank canvas gives the place of its pixels. The tests share no
 * state, but the pixmap test needs a running Qt GUI application.
 */
#include "assets/assets.h"
#include "assets/icon_pixmap.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <string>

using korvid::Assets;

namespace {

// An unreadable file comes back as an empty array, so it shows up as a byte mismatch in the
// caller. An unset variable is recorded as a failure but does not stop the read.
QByteArray source_file(std::string_view rel) {
    if (qEnvironmentVariableIsEmpty("KORVID_SOURCE_DIR"))
        ADD_FAILURE() << "KORVID_SOURCE_DIR is not set (ctest sets it)";
    QFile f(qEnvironmentVariable("KORVID_SOURCE_DIR") + "/assets/" +
            QString::fromUtf8(rel.data(), rel.size()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

struct SvgShape {
    QString view_box;
    int paths = 0;
    int shapes = 0;  // every drawing element: path, rect, circle, ...
    // In document order. A style attribute is kept whole behind "style:", so it can never equal a
    // plain colour such as "#000".
    QStringList fills;
};

SvgShape inspect(const QByteArray& svg) {
    SvgShape s;
    QXmlStreamReader xml(svg);
    // atEnd() also turns true on malformed XML, which is why the error is checked after the loop.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto attrs = xml.attributes();
        if (xml.name() == u"svg") s.view_box = attrs.value("viewBox").toString();
        if (xml.name() == u"path") ++s.paths;
        // Any element other than svg and g counts, so even a title or a gradient would raise the
        // number.
        if (xml.name() != u"svg" && xml.name() != u"g") ++s.shapes;
        if (attrs.hasAttribute("fill")) s.fills << attrs.value("fill").toString();
        if (attrs.hasAttribute("style")) s.fills << "style:" + attrs.value("style").toString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return s;
}

// Bounds of the painted pixels of an image drawn into a fixed canvas.
QRect painted_bounds(const QByteArray& svg, QSize canvas) {
    QImage img(canvas, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, which would otherwise be taken for paint.
    img.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    QPainter p(&img);
    // Without a target rectangle the view box is stretched over the whole canvas, so images with
    // equal view boxes come out at the same scale and can be compared.
    renderer.render(&p);
    p.end();
    // Starts null and grows by one pixel at a time, so an image that paints nothing returns an
    // empty rectangle. Pixels at or below half opacity, such as faint antialiased edges, do not
    // widen it.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 128) r |= QRect(x, y, 1, 1);
    return r;
}

}  // namespace

TEST(Assets, ServesEveryPathByteForByte) {
    // The fixed count also keeps the loop below from passing on an empty list.
    ASSERT_EQ(Assets::paths().size(), 18u);
    for (std::string_view path : Assets::paths()) {
        auto bytes = Assets::load(path);
        ASSERT_TRUE(bytes.has_value()) << path;
        EXPECT_EQ(*bytes, source_file(path)) << path;
    }
}

TEST(Assets, LendsTheEmbeddedBytesWithoutCopying) {
    auto a = Assets::load("icons/gear.svg");
    auto b = Assets::load("icons/gear.svg");
    ASSERT_TRUE(a && b);
    // Equal addresses from two separate loads mean both arrays refer to the same memory; equal
    // content alone would not show that.
    EXPECT_EQ(a->constData(), b->constData());
}

TEST(Assets, FindsNothingForAnyOtherSpelling) {
    // The path has 11 characters, so length 12 keeps the NUL. Without the length the string would
    // end before it and be a valid path.
    const std::string with_nul("icons/x.svg\0", 12);
    const std::string_view misses[] = {
        "",
        "icons/",
        "icons",
        "icons/x",      // no extension
        "Icons/x.svg",  // case
        "icons/X.svg",
        "/icons/x.svg",   // leading slash
        ":/icons/x.svg",  // resource-system spelling
        "./icons/x.svg",
        "icons//x.svg",
        "icons/x.svg ",
        with_nul,
        "icons/nope.svg",  // in the folder but not in the table
        "icons/dots-three.svg",
        "brand/icon.svg",
        "brand/korvid.svg",  // the windows' icon, not an image for views
        "fonts/GeistMono-Regular.ttf",  // fonts go to the font database, not to views
        "assets.qrc",
    };
    for (std::string_view path : misses) {
        EXPECT_FALSE(Assets::load(path).has_value()) << '"' << std::string(path) << '"';
    }
}

TEST(Assets, ListsNothing) {
    // Folders that do hold assets give an empty list too; the paths come from Assets::paths().
    for (std::string_view folder : {"", "icons", "icons/", "brand", "/"}) {
        EXPECT_TRUE(Assets::list(folder).empty()) << folder;
    }
}

TEST(Assets, IconsAreSinglePathsOnTheSameGridWithoutOwnColour) {
    for (std::string_view path : Assets::paths()) {
        if (!path.starts_with("icons/")) continue;
        SvgShape s = inspect(*Assets::load(path));
        EXPECT_EQ(s.view_box, "0 0 256 256") << path;
        EXPECT_EQ(s.paths, 1) << path;
        // Together with the path count this leaves the single path as the only element besides svg
        // and g.
        EXPECT_EQ(s.shapes, 1) << path;
        // Even fill="none" fails here, because the presence of the attribute is what counts.
        EXPECT_TRUE(s.fills.isEmpty()) << path << ": " << s.fills.join(",").toStdString();
        EXPECT_TRUE(QSvgRenderer(*Assets::load(path)).isValid()) << path;
    }
}

TEST(Assets, BrandImagesStackInOneBox) {
    const QByteArray front = *Assets::load("brand/icon-front.svg");
    const QByteArray back = *Assets::load("brand/icon-back.svg");
    const QByteArray word = *Assets::load("brand/wordmark.svg");
    for (const QByteArray* svg : {&front, &back, &word}) {
        SvgShape s = inspect(*svg);
        EXPECT_EQ(s.view_box, "20.70 19.10 268.30 41.80");
        EXPECT_FALSE(s.fills.isEmpty());
        // Colours set through a style attribute fail too, because of their prefix.
        for (const QString& fill : s.fills) EXPECT_EQ(fill, "#000");
    }

    // Drawn at 4 px per unit into the same canvas, the two cards overlap with the
    // back one shifted right and down, and the wordmark sits to their right.
    const QSize canvas(1073, 167);
    // The box of 268.30 by 41.80 units times 4 is 1073.2 by 167.2, hence the canvas of 1073 by 167
    // pixels.
    QRect f = painted_bounds(front, canvas), b = painted_bounds(back, canvas),
          w = painted_bounds(word, canvas);
    ASSERT_FALSE(f.isEmpty() || b.isEmpty() || w.isEmpty());
    EXPECT_TRUE(f.intersects(b));
    // 8.9 units are 35.6 px, so shifts of 33 to 38 px pass. The vertical 6.9 units are 27.6 px, so
    // 25 to 30 pass.
    EXPECT_NEAR(b.left() - f.left(), 8.9 * 4, 3);
    EXPECT_NEAR(b.top() - f.top(), 6.9 * 4, 3);
    EXPECT_NEAR(f.width(), 54 * 0.6084503 * 4, 3);
    EXPECT_LE(f.left(), 8);  // at the left end of the box
    EXPECT_GT(w.left(), b.right());
    EXPECT_GT(w.width(), 3 * w.height());  // a word, not a mark
}

TEST(IconPixmap, FillsTheShapeWithTheGivenColour) {
    const QColor rose(0xf2, 0x67, 0x7c);
    const QPixmap pixmap = korvid::icon_pixmap("icons/x.svg", rose, QSize(16, 16), 2.0);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(32, 32));  // device pixels
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    const QImage img = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(QColor(img.pixel(16, 16)).rgb(), rose.rgb());  // the centre of the cross
    EXPECT_EQ(qAlpha(img.pixel(16, 16)), 255);
    EXPECT_EQ(qAlpha(img.pixel(1, 16)), 0);  // beside it: nothing
    // Only fully opaque pixels are compared, since antialiased edge pixels are partly transparent.
    int painted = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) == 255) {
                ++painted;
                EXPECT_EQ(QColor(img.pixel(x, y)).rgb(), rose.rgb()) << x << "," << y;
            }
    // Keeps the colour check from passing because hardly any of the 1024 pixels were opaque.
    EXPECT_GT(painted, 32);

    // Another colour is another picture, not the cached one.
    const QImage blue = korvid::icon_pixmap("icons/x.svg", Qt::blue, QSize(16, 16), 2.0).toImage();
    EXPECT_EQ(QColor(blue.pixel(16, 16)).rgb(), QColor(Qt::blue).rgb());
    // An unknown path and a size with a zero side both give a null pixmap, not a blank one.
    EXPECT_TRUE(korvid::icon_pixmap("icons/nope.svg", rose, QSize(16, 16)).isNull());
    EXPECT_TRUE(korvid::icon_pixmap("icons/x.svg", rose, QSize(0, 16)).isNull());
}
