/*
 * Styles widgets through their QFont and QPalette. set_label_style takes its font from ui_font and
 * leaves the colour to set_text_color. RoundedBox keeps its colour itself: set_color stores it and
 * schedules a repaint, and paintEvent reads it back. Dot reuses that painting at a fixed size.
 */
#include "ui/parts/view_style.h"

#include <QApplication>
#include <QPainter>

#include "core/color.h"

namespace korvid {

QFont ui_font(int px, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

void set_label_text(QLabel& label, const QString& text) {
    if (label.text() != text) label.setText(text);
}

void set_label_style(QLabel& label, int px, int weight, const Hsla& color) {
    const QFont f = ui_font(px, weight);
    if (label.font() != f) label.setFont(f);
    set_text_color(label, color);
}

void set_text_color(QWidget& widget, const Hsla& color) {
    const QColor c = to_qcolor(color);
    if (widget.palette().color(QPalette::WindowText) == c && widget.palette().color(QPalette::Text) == c)
        return;
    QPalette p = widget.palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    widget.setPalette(p);
}

void set_background(QWidget& widget, const Hsla& color) {
    const QColor c = to_qcolor(color);
    // Comes before the early return: a widget can already inherit this Window colour from its
    // parent, yet it paints no background of its own until the flag is set.
    widget.setAutoFillBackground(true);
    if (widget.palette().color(QPalette::Window) == c) return;
    QPalette p = widget.palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    widget.setPalette(p);
}

RoundedBox::RoundedBox(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

void RoundedBox::set_color(const Hsla& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void RoundedBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(to_qcolor(color_));
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

Dot::Dot(int size, double radius, QWidget* parent) : RoundedBox(radius, parent) {
    // A radius of half the size gives a circle: size 8 with radius 4.
    setFixedSize(size, size);
    // Presses on the dot go to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace korvid
