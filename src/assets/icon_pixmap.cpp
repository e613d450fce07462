/*
 * Turns an embedded SVG into a pixmap of one flat colour and remembers the result under path,
 * colour and pixel size. A lookup comes first; on a miss the file is loaded, drawn, recoloured and
 * stored. The cache is a function-level static without a lock, so calls must stay on one thread.
 */
#include "assets/icon_pixmap.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <optional>

#include "assets/assets.h"

namespace korvid {

namespace {

// Icons come in a handful of sizes and colours, so the cache stays small; the
// bound only guards against a caller that animates a colour.
constexpr qsizetype kCacheLimit = 512;

QString cache_key(std::string_view path, const QColor& color, QSize pixels) {
    return QString::fromUtf8(path.data(), qsizetype(path.size())) + '|' + QString::number(color.rgba(), 16) +
           '|' + QString::number(pixels.width()) + 'x' + QString::number(pixels.height());
}

QPixmap render(const QByteArray& svg, const QColor& color, QSize pixels) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // Keep the shape's coverage, replace its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn scales the fill by the alpha already drawn, so antialiased edges stay soft and
    // untouched pixels stay transparent.
    painter.fillRect(image.rect(), color);
    painter.end();
    return QPixmap::fromImage(std::move(image));
}

}  // namespace

QPixmap icon_pixmap(std::string_view path, const QColor& color, QSize size, qreal device_pixel_ratio) {
    if (size.isEmpty() || device_pixel_ratio <= 0) return {};
    // Rounded up so a fractional size loses no edge: 15 logical pixels at ratio 1.5 make 22.5,
    // hence 23.
    const QSize pixels(int(std::ceil(size.width() * device_pixel_ratio)),
                       int(std::ceil(size.height() * device_pixel_ratio)));
    static QHash<QString, QPixmap> cache;
    const QString key = cache_key(path, color, pixels);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;

    std::optional<QByteArray> svg = Assets::load(path);
    // An unknown path leaves the cache untouched.
    if (!svg) return {};
    QPixmap pixmap = render(*svg, color, pixels);
    pixmap.setDevicePixelRatio(device_pixel_ratio);
    // Emptied before the insert, so the cache never holds more than 512 entries.
    if (cache.size() >= kCacheLimit) cache.clear();
    cache.insert(key, pixmap);
    return pixmap;
}

}  // namespace korvid
