/*
 * Draws a popup menu panel with a soft shadow inside one widget that is larger than the panel it
 * shows. Rows are built once from a fixed table, and a press on an enabled row passes its action
 * to the callback last given to show_state. The shadow margins link the parts: layout, placement,
 * painting and hit testing all use them to tell the panel from the transparent border around it.
 * The shadow image is computed by blurring and kept until the panel changes size.
 */
#include "terminal-view/widgets/context_menu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "terminal-view/widgets/view.h"

namespace korvid {

namespace {

// The id becomes the label's object name, by which show_state finds the Copy row.
struct Entry {
    const char* id;
    const char* label;
    MenuAction action;
};

// Rows appear in this order. The "menu-copy" id must stay equal to the name looked up in
// show_state, which uses the result without a null check.
constexpr Entry entries[] = {
    {"menu-copy", "Copy", MenuAction::Copy},
    {"menu-paste", "Paste", MenuAction::Paste},
    {"menu-select-all", "Select All", MenuAction::SelectAll},
    {"menu-clear", "Clear", MenuAction::Clear},
};

constexpr int padding = 4;

QString css(const QColor& c) {
    // Red, green and blue are 0 to 255 while alpha is 0 to 1: opaque white gives
    // rgba(255,255,255,1).
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// One pass of a running-sum box blur over the alpha plane, along rows or columns.
void box_blur(std::vector<float>& a, int w, int h, int radius, bool rows) {
    if (radius <= 0) return;
    const int outer = rows ? h : w, inner = rows ? w : h;
    const auto at = [&](int o, int i) -> float& {
        return rows ? a[size_t(o) * w + i] : a[size_t(i) * w + o];
    };
    // A copy of the current line is needed because results overwrite the plane while older values
    // still have to be subtracted from the sum.
    std::vector<float> line(size_t(inner), 0.0f);
    // The divisor stays the full window width at the ends too, so pixels beyond the edge count as
    // transparent.
    const float scale = 1.0f / float(2 * radius + 1);
    for (int o = 0; o < outer; ++o) {
        for (int i = 0; i < inner; ++i) line[size_t(i)] = at(o, i);
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < inner) sum += line[size_t(i)];
        for (int i = 0; i < inner; ++i) {
            at(o, i) = sum * scale;
            // Moves the window on to i + 1 after i has been written; the bounds checks skip
            // positions off the line.
            const int add = i + radius + 1, drop = i - radius;
            if (add < inner) sum += line[size_t(add)];
            if (drop >= 0) sum -= line[size_t(drop)];
        }
    }
}

// Three box blurs approach a Gaussian. A CSS blur of b pixels is a Gaussian of
// standard deviation b / 2; three boxes of width w give a variance of 3 (w^2 - 1) / 12.
int box_radius_for_blur(double blur) {
    const double sigma = blur / 2;
    // Solves that variance for w: w^2 = 4 sigma^2 + 1. A blur of 6 gives sigma 3, width about 6.08
    // and radius 3; a blur of 15 gives radius 7, and 0 gives 0.
    const double width = std::sqrt(4 * sigma * sigma + 1);
    return std::max(0, int(std::lround((width - 1) / 2)));
}

}  // namespace

// Left, top, right, bottom. They follow from the larger shadow's blur, spread and offset: 15 - 3 =
// 12 at the sides, 12 - 10 = 2 above and 12 + 10 = 22 below. Changing the shadows means changing
// these as well.
const QMargins TerminalContextMenu::shadow_margins{12, 2, 12, 22};
const BoxShadow TerminalContextMenu::shadows[2] = {
    {QPointF(0, 10), 15, -3, QColor::fromRgbF(0, 0, 0, 0.1f)},
    {QPointF(0, 4), 6, -4, QColor::fromRgbF(0, 0, 0, 0.1f)},
};

TerminalContextMenu::TerminalContextMenu(QWidget* parent) : QFrame(parent) {
    setObjectName("context-menu");
    setFont(ui_font(13));
    setFixedWidth(width_px + shadow_margins.left() + shadow_margins.right());
    auto* column = new QVBoxLayout(this);
    // One pixel for the border plus the padding: content starts 12 + 5 = 17 from the widget's left
    // edge and 2 + 5 = 7 from its top.
    const QMargins inner = shadow_margins + QMargins(1 + padding, 1 + padding, 1 + padding, 1 + padding);
    column->setContentsMargins(inner);
    column->setSpacing(0);
    for (const Entry& e : entries) {
        auto* label = new PressLabel(QString::fromUtf8(e.label), this);
        label->setObjectName(e.id);
        label->setContentsMargins(12, 4, 12, 4);
        // Makes Qt repaint the label when the pointer enters or leaves, which the hover style
        // needs.
        label->setAttribute(Qt::WA_Hover);
        const MenuAction action = e.action;
        label->on_press = [this, label, action] {
            // A disabled row ignores presses, and so does the whole menu until show_state has
            // supplied a callback.
            if (label->isEnabled() && on_action_) on_action_(action);
        };
        column->addWidget(label);
    }
}

void TerminalContextMenu::show_state(bool can_copy, const PanelColors& colors,
                                     std::function<void(MenuAction)> on_action) {
    on_action_ = std::move(on_action);
    colors_ = colors;
    findChild<PressLabel*>("menu-copy")->setEnabled(can_copy);
    setStyleSheet(
        QStringLiteral("#context-menu QLabel { color: %1; border-radius: 6px; background: transparent;"
                       " font-size: 13px; }"
                       "#context-menu QLabel:hover:enabled { background: %2; }"
                       "#context-menu QLabel:disabled { color: %3; }")
            .arg(css(colors.foreground), css(colors.hover), css(colors.disabled)));
    adjustSize();
    update();
}

void TerminalContextMenu::place(QPoint panel_top_left) {
    // Takes the position of the visible panel, not of the widget: a panel at (100, 50) puts the
    // widget at (88, 48).
    move(panel_top_left - QPoint(shadow_margins.left(), shadow_margins.top()));
}

QRect TerminalContextMenu::panel_rect() const {
    return rect().marginsRemoved(shadow_margins);
}

QPointF TerminalContextMenu::clamped_position(QPointF p, QSizeF canvas) {
    // The inner max covers a canvas smaller than the menu's room: the upper limit becomes 0
    // instead of negative, and the menu starts at the left edge.
    const double left = std::max(0.0, std::min(p.x(), std::max(canvas.width() - room_width, 0.0)));
    const double top = std::max(0.0, std::min(p.y(), std::max(canvas.height() - room_height, 0.0)));
    return {left, top};
}

QImage TerminalContextMenu::render_shadows(QSize size, double radius) {
    // size is the panel alone; the returned image also covers the margins, so it can be drawn at
    // the widget's origin.
    const QSize full = size.grownBy(shadow_margins);
    const int w = full.width(), h = full.height();
    QImage out(full, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (w <= 0 || h <= 0) return out;
    QPainter p(&out);
    const QRectF box(QPointF(shadow_margins.left(), shadow_margins.top()), QSizeF(size));
    for (const BoxShadow& s : shadows) {
        // The shape in the alpha plane, blurred there, then laid down in the shadow's colour.
        QImage shape(full, QImage::Format_Alpha8);
        // A new QImage has undefined contents, so it is cleared before drawing.
        shape.fill(0);
        {
            QPainter sp(&shape);
            sp.setRenderHint(QPainter::Antialiasing);
            sp.setPen(Qt::NoPen);
            sp.setBrush(Qt::black);
            // A negative spread shrinks the shape on each side: at -3, a 100 by 50 panel casts a
            // 94 by 44 shape. The corner radius shrinks by the same amount, but not below 0.
            const QRectF r = box.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
            const double rr = std::max(0.0, radius + s.spread);
            sp.drawRoundedRect(r, rr, rr);
        }
        std::vector<float> alpha(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            // Read row by row because QImage may pad its rows, while the float plane is packed.
            const uchar* line = shape.constScanLine(y);
            for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = float(line[x]) / 255.0f;
        }
        const int r = box_radius_for_blur(s.blur);
        // Rows and columns are blurred separately, which together equals a square box blur for
        // each pass.
        for (int pass = 0; pass < 3; ++pass) {
            box_blur(alpha, w, h, r, true);
            box_blur(alpha, w, h, r, false);
        }
        QImage layer(full, QImage::Format_ARGB32_Premultiplied);
        const float a0 = s.color.alphaF();
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // Coverage times the shadow's own opacity: 0.5 at opacity 0.1 is 0.05, stored as
                // 13 of 255. The colour is premultiplied because the layer's format requires it.
                const float a = std::clamp(alpha[size_t(y) * w + x] * a0, 0.0f, 1.0f);
                line[x] =
                    qPremultiply(qRgba(s.color.red(), s.color.green(), s.color.blue(), int(a * 255 + 0.5f)));
            }
        }
        p.drawImage(0, 0, layer);
    }
    return out;
}

void TerminalContextMenu::paintEvent(QPaintEvent*) {
    const QRect panel = panel_rect();
    // Size alone decides whether the cache is valid, since the radius and shadow colours do not
    // vary with the palette.
    if (shadow_cache_size_ != panel.size()) {
        shadow_cache_ = render_shadows(panel.size(), corner_radius);
        shadow_cache_size_ = panel.size();
    }
    QPainter p(this);
    p.drawImage(0, 0, shadow_cache_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colors_.border, 1));
    p.setBrush(colors_.panel);
    // The half-pixel inset centres the one-pixel border on whole pixels, so its straight edges
    // stay sharp and inside the panel.
    p.drawRoundedRect(QRectF(panel).adjusted(0.5, 0.5, -0.5, -0.5), corner_radius, corner_radius);
}

// Presses on the panel stop here (whatever the button); presses on the shadow
// around it are the terminal's.
void TerminalContextMenu::mousePressEvent(QMouseEvent* e) {
    e->setAccepted(panel_rect().contains(e->position().toPoint()));
}

}  // namespace korvid
