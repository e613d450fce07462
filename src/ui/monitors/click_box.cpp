/*
 * Draws a rounded, clickable label and turns a left press followed by a release inside the box
 * into one call of the stored callback. Enter and leave events drive the hover flag, which
 * paintEvent() reads to pick the fill, while set_look() supplies the colours and asks for a
 * repaint only when a background changed. The label ignores the mouse, so presses on the text
 * reach the box itself.
 */
#include "ui/monitors/click_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "core/color.h"
#include "ui/parts/view_style.h"

namespace korvid {

ClickBox::ClickBox(const QString& id, const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 0, 8, 0);  // 0.5 rem left and right
    h->setSpacing(0);
    label_ = new QLabel(text, this);
    label_->setFont(ui_font(12));
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(label_, 0, Qt::AlignVCenter);
}

void ClickBox::set_look(const Hsla& text, std::optional<Hsla> background,
                        std::optional<Hsla> hover_background) {
    set_text_color(*label_, text);
    if (background == background_ && hover_background == hover_background_) return;
    background_ = background;
    hover_background_ = hover_background;
    update();
}

void ClickBox::set_text(const QString& text) {
    set_label_text(*label_, text);
}

void ClickBox::paintEvent(QPaintEvent*) {
    // With no hover colour set, a hovered box keeps its resting background; when the chosen one is
    // none, nothing is drawn.
    const std::optional<Hsla>& fill = hovered_ && hover_background_ ? hover_background_ : background_;
    if (!fill) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(to_qcolor(*fill));
    p.drawRoundedRect(QRectF(rect()), 6, 6);  // 0.375 rem
}

void ClickBox::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void ClickBox::leaveEvent(QEvent*) {
    hovered_ = false;
    pressed_ = false;
    update();
}

void ClickBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    event->accept();
}

void ClickBox::mouseReleaseEvent(QMouseEvent* event) {
    // The position is checked because Qt keeps sending mouse events to the pressed widget: a press
    // dragged off the box and released there is no click.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && on_click_) on_click_();
}

}  // namespace korvid
