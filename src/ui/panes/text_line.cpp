/*
 * Paints one line of text in the widget's own font. set() writes size and weight into that font,
 * so the size hints, fits() and the painting all measure alike. The ellipsis is worked out at each
 * paint from the current width, so a resize needs no new call to set().
 */
#include "ui/panes/text_line.h"

#include <QFontMetrics>
#include <QPainter>

namespace korvid {

TextLine::TextLine(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextLine::set(const QString& text, const Hsla& color, int pixel_size, int weight) {
    // A new colour alone needs a repaint but no new font or layout.
    const bool geometry = text != text_ || pixel_size != pixel_size_ || weight != weight_;
    if (!geometry && color == color_) return;
    text_ = text;
    color_ = color;
    pixel_size_ = pixel_size;
    weight_ = weight;
    if (geometry) {
        QFont f = font();
        if (pixel_size_ > 0) f.setPixelSize(pixel_size_);
        f.setWeight(QFont::Weight(weight_));
        setFont(f);
        updateGeometry();
    }
    update();
}

bool TextLine::fits() const {
    return QFontMetrics(font()).horizontalAdvance(text_) <= width();
}

QSize TextLine::sizeHint() const {
    QFontMetrics fm(font());
    return {fm.horizontalAdvance(text_) + 1, fm.height()};
}

QSize TextLine::minimumSizeHint() const {
    // Width 0 lets a layout squeeze the line below the width of its text.
    return {0, QFontMetrics(font()).height()};
}

void TextLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(to_qcolor(color_));
    p.setFont(font());
    const QString shown = QFontMetrics(font()).elidedText(text_, Qt::ElideRight, width());
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

}  // namespace korvid
