#include "ui/parts/elided_label.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/parts/hover.h"

namespace korvid {

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ElidedLabel::set(const QString& text, const Hsla& color, int pixel_size, int weight) {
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
        if (f != font()) setFont(f);
        updateGeometry();
    }
    update();
}

void ElidedLabel::set_hover(std::string_view group, const Hsla& color) {
    if (group == hover_group_ && hover_color_ == color) return;
    hover_group_ = group;
    hover_color_ = color;
    update();
}

void ElidedLabel::clear_hover() {
    if (hover_group_.empty() && !hover_color_) return;
    hover_group_.clear();
    hover_color_.reset();
    update();
}

Hsla ElidedLabel::shown_color() const {
    if (hover_color_ && !hover_group_.empty() && group_hovered(this, hover_group_)) return *hover_color_;
    return color_;
}

QString ElidedLabel::shown_text() const {
    return fontMetrics().elidedText(text_, Qt::ElideRight, width());
}

bool ElidedLabel::fits() const {
    return fontMetrics().horizontalAdvance(text_) <= width();
}

QSize ElidedLabel::sizeHint() const {
    // One pixel more than the advance, so a text laid out at its hint is never cut.
    return {fontMetrics().horizontalAdvance(text_) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(to_qcolor(shown_color()));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown_text());
}

}  // namespace korvid
