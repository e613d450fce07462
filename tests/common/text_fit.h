#pragma once
// Whether a label shows all of its text: laid out as the label lays it out (wrapped at its
// width when it wraps, on one line when it does not), no line may be wider than the label
// and all lines must fit its height. A label that cuts or clips its text fails.

#include <QLabel>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace korvid::testing {

inline bool label_shows_whole_text(const QLabel& label, QString* why = nullptr) {
    const QRect box = label.contentsRect();
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(label.wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0, widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    const bool fits = std::ceil(widest) <= box.width() && std::floor(height) <= box.height();
    if (!fits && why)
        *why = QStringLiteral("\"%1\" needs %2 x %3 px, has %4 x %5")
                   .arg(label.text())
                   .arg(widest)
                   .arg(height)
                   .arg(box.width())
                   .arg(box.height());
    return fits;
}

}  // namespace korvid::testing
