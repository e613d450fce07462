#include "ui/parts/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "ui/parts/hover.h"

namespace korvid {

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ElidedLabel::set(const QString& text, const Hsla& color, int pixel_size, int weight) {
    const bool geometry = text != text_ || pixel_size != pixel_size_ || weight != weight_;
    if (!geometry && color == color_) return;
    if (text != text_) forget_measures();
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
    if (elided_width_ != width()) {
        // A text a whole pixel narrower than the room is shown whole: elidedText would
        // return it unchanged, after laying it out again (its advance is rounded, hence the
        // pixel; a text of several variants is left to elidedText).
        const bool fits_whole = advance() < width() && !text_.contains(QChar(0x9c));
        elided_ = fits_whole ? text_ : fontMetrics().elidedText(text_, Qt::ElideRight, width());
        elided_width_ = width();
    }
    return elided_;
}

bool ElidedLabel::fits() const {
    return advance() <= width();
}

int ElidedLabel::advance() const {
    if (advance_ < 0) advance_ = fontMetrics().horizontalAdvance(text_);
    return advance_;
}

void ElidedLabel::forget_measures() {
    advance_ = -1;
    elided_width_ = -1;
}

void ElidedLabel::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) forget_measures();
    QWidget::changeEvent(e);
}

QSize ElidedLabel::sizeHint() const {
    // One pixel more than the advance, so a text laid out at its hint is never cut.
    return {advance() + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(to_qcolor(shown_color()));
    const QString shown = shown_text();
    // Control characters (tabs, line breaks, carriage returns) follow drawText's own rules;
    // any other text is laid out once and drawn again from that (shaping it at every paint
    // was most of the cost of repainting the sidebar), where drawText would put it.
    const bool controls = std::any_of(
        shown.begin(), shown.end(), [](QChar c) { return c.unicode() < 0x20 || c == QChar::LineSeparator; });
    if (controls) {
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        return;
    }
    // A new font is taken in by the static text itself.
    if (laid_out_.text() != shown) {
        laid_out_.setTextFormat(Qt::PlainText);
        laid_out_.setText(shown);
        laid_out_.prepare(p.transform(), font());
    }
    const QFontMetricsF fm(font());
    p.drawStaticText(QPointF(0, (height() - (fm.ascent() + fm.descent())) / 2), laid_out_);
}

}  // namespace korvid
