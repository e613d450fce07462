#pragma once
// Icons drawn in a colour of the caller's choosing. The embedded icons carry no
// colour of their own; this renders one into a pixmap and fills its shape with
// the given colour. Results are cached, since views redraw the same few icons
// at the same sizes all the time. UI thread only.

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <string_view>

namespace korvid {

// The icon at `path` (an Assets path) at `size` logical pixels for a screen of
// `device_pixel_ratio`, filled with `color`. A null pixmap when the path is unknown.
QPixmap icon_pixmap(std::string_view path, const QColor& color, QSize size, qreal device_pixel_ratio = 1.0);

}  // namespace korvid
