#pragma once
// Plain fills that stay on Qt's fast path. A paint event's clip is the part of the widget
// that shows: a widget with opaque children (a pane round its terminal, the grid round
// its panes) gets a clip of many rectangles. A rectangle filled across such a clip, or in
// a colour that is not opaque, goes through Qt's span blender, which hands every fill
// taller than about a hundred lines to its thread pool and waits for it; with a few panes
// that was most of a window's paint. These fills cut the area into the clip's own
// rectangles, and translucent colours into low bands (or, over a known colour, into the
// opaque colour they make there).

#include <QColor>
#include <QRect>
#include <QRegion>

class QPainter;

namespace korvid {

// Fills `area` where it meets `exposed` (the paint event's region). An opaque colour takes
// Qt's direct fill; a translucent one is blended in bands that Qt keeps on this thread.
void fill_exposed(QPainter& p, const QRegion& exposed, const QRect& area, const QColor& color);

// The opaque colour `top` makes when drawn over the opaque colour `below`; `top` itself
// when `below` is not opaque (what lies under it is not known then).
QColor over(const QColor& top, const QColor& below);

}  // namespace korvid
