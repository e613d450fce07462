#pragma once
// Scroll bars drawn in the theme's colours: a thin handle on a clear track, so
// scrolling columns look the same in the light and the dark theme.

class QAbstractScrollArea;

namespace korvid {

struct Theme;

// Styles both scroll bars of area; cheap to call at every render (the style sheet is only
// set again when the colours changed).
void style_scroll_bars(QAbstractScrollArea& area, const Theme& theme);

}  // namespace korvid
