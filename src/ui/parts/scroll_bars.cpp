/*
 * Builds one style sheet from two theme colours and applies it to both scroll bars of an area.
 */
#include "ui/parts/scroll_bars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include "theme/theme.h"
#include "ui/parts/colors.h"

namespace korvid {

namespace {

// Red, green and blue are written as 0 to 255, the alpha as a fraction from 0 to 1.
QString rgba(const Hsla& c) {
    const QColor q = qcolor(c);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(q.red()).arg(q.green()).arg(q.blue()).arg(q.alphaF());
}

}  // namespace

void style_scroll_bars(QAbstractScrollArea& area, const Theme& theme) {
    const QString handle = rgba(theme.border_strong);
    const QString hovered = rgba(theme.muted);
    // The 8 px bar less a 1 px margin on each side leaves a 6 px handle, which the 3 px radius
    // rounds fully. The 24 px minimum keeps the handle large enough to grab in long content.
    const QString sheet =
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
            "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }"
            "QScrollBar::handle { background: %1; border-radius: 3px; margin: 1px; }"
            "QScrollBar::handle:vertical { min-height: 24px; }"
            "QScrollBar::handle:horizontal { min-width: 24px; }"
            "QScrollBar::handle:hover { background: %2; }"
            "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
            "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(handle, hovered);
    for (QScrollBar* bar : {area.verticalScrollBar(), area.horizontalScrollBar()}) {
        // Setting a style sheet makes Qt restyle the bar even when the text is the same, hence the
        // comparison.
        if (bar->styleSheet() != sheet) bar->setStyleSheet(sheet);
    }
}

}  // namespace korvid
