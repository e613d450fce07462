/*
 * Maps each icon to its embedded asset path and paints it as a pixmap tinted in the view's current
 * colour. A view holds a normal and a hover colour, and shown_color() chooses between them at
 * every paint. The view does not track the pointer itself: it depends on the group's widget being
 * repainted on enter and leave.
 */
#include "ui/parts/icons.h"

#include <QPainter>
#include <array>
#include <cmath>

#include "assets/assets.h"
#include "assets/icon_pixmap.h"
#include "ui/parts/colors.h"
#include "ui/parts/hover.h"

namespace korvid {

// The embedded assets list the icons first, in the order of Icon.
static_assert(kIconCount <= Assets::count);

std::string_view icon_path(Icon icon) {
    return Assets::paths()[static_cast<std::size_t>(icon)];
}

IconView::IconView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);  // the control around it takes the clicks
    setFocusPolicy(Qt::NoFocus);
}

void IconView::set(Icon icon, float size, const Hsla& color) {
    // Both comparisons must come before the fields are overwritten below.
    const bool changed = icon != icon_ || size != size_ || color != color_;
    const bool resized = size != size_;
    icon_ = icon;
    size_ = size;
    color_ = color;
    // Rounded up so a fractional size is not cut: 13.5 gives a square of 14 px.
    const int px = int(std::ceil(size));
    setFixedSize(px, px);
    if (resized) updateGeometry();
    if (changed) update();
}

void IconView::set_hover(std::string_view group, const Hsla& color) {
    // has_hover_ is tested too because clear_hover() keeps the old group and colour; without it,
    // setting the same pair again after a clear would be ignored.
    if (has_hover_ && group == hover_group_ && color == hover_color_) return;
    hover_group_ = std::string(group);
    hover_color_ = color;
    has_hover_ = true;
    update();
}

void IconView::clear_hover() {
    if (!has_hover_) return;
    has_hover_ = false;
    update();
}

Hsla IconView::shown_color() const {
    if (has_hover_ && group_hovered(this, hover_group_)) return hover_color_;
    return color_;
}

QSize IconView::sizeHint() const {
    const int px = int(std::ceil(size_));
    return {px, px};
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap pm = icon_pixmap(icon_path(icon_), qcolor(shown_color()), size(), devicePixelRatioF());
    p.drawPixmap(rect(), pm);
}

IconView* icon(Icon which, float size, const Hsla& color, QWidget* parent) {
    auto* v = new IconView(parent);
    v->set(which, size, color);
    return v;
}

IconView* group_hover_color(IconView* icon, std::string_view group, const Hsla& color) {
    icon->set_hover(group, color);
    return icon;
}

}  // namespace korvid
