/*
 * Draws the small pieces a sidebar is put together from: colour dots, icon buttons, pane entries,
 * resource rows with a chart, the brand, and the containers for pane and parked rows. A render
 * hands a widget its values and click handler through set(), which stores them or passes them on
 * to child labels; the paint events then draw from what was stored. Widgets that paint themselves
 * compare new values with the old ones where that can save a repaint. Hover changes go through
 * named hover groups or enter and leave events, not through another set(). The list of parked rows
 * has no layout, so its height, row positions and row widths are worked out by hand here.
 */
#include "ui/sidebar/sidebar_widgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "assets/icon_pixmap.h"
#include "ui/parts/colors.h"
#include "ui/parts/fills.h"
#include "ui/parts/hover.h"
#include "ui/parts/icons.h"
#include "ui/parts/tooltip.h"
#include "ui/parts/view_style.h"

namespace korvid {

// ---- ColorDot ----

ColorDot::ColorDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(10, 10);
    // Presses and hover over the dot go to the widget beneath it, so a pane item reacts there as
    // it does elsewhere.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColorDot::set(std::optional<Hsla> fill, const Hsla& outline) {
    if (fill == fill_ && outline == outline_) return;
    fill_ = fill;
    outline_ = outline;
    update();
}

void ColorDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (fill_) {
        p.setPen(Qt::NoPen);
        p.setBrush(qcolor(*fill_));
        p.drawRoundedRect(QRectF(rect()), 3, 3);
    } else {
        p.setPen(QPen(qcolor(outline_), 1));
        p.setBrush(Qt::NoBrush);
        // A one pixel pen is centred on its path, so the outline is pulled in by half a pixel: in
        // the 10 by 10 dot it runs from 0.5 to 9.5 and its stroke covers 0 to 10 without being
        // clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

// ---- IconBox ----

IconBox::IconBox(int size, float icon_size, QWidget* parent) : Clickable(parent), icon_size_(icon_size) {
    setFixedSize(size, size);
}

void IconBox::set(Icon which, std::string group, const Theme& theme, std::optional<Hsla> hover_background,
                  ClickHandler on_click) {
    // An empty group means the icon keeps its muted colour under the pointer; a hover background,
    // if given, is still painted.
    const bool has_hover = !group.empty();
    if (has_hover) set_hover_group(this, group);
    // This must run before the fields below are overwritten, as it compares against them. Asking
    // for the repaint first is fine because update() only schedules it, and the paint sees the new
    // values. The click handler is not compared, since it changes nothing on screen.
    if (which != icon_ || theme.muted != color_ || has_hover != has_hover_ || theme.text != hover_color_ ||
        hover_background != hover_background_)
        update();
    icon_ = which;
    color_ = theme.muted;
    hover_color_ = theme.text;
    has_hover_ = has_hover;
    hover_background_ = hover_background;
    set_on_click(std::move(on_click));
}

Hsla IconBox::shown_color() const {
    return has_hover_ && is_hovered() ? hover_color_ : color_;
}

void IconBox::set_opacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void IconBox::paintEvent(QPaintEvent*) {
    // A fully transparent box draws nothing yet still holds its place in the layout, unlike a
    // hidden one.
    if (opacity_ <= 0) return;
    QPainter p(this);
    p.setOpacity(opacity_);
    if (hover_background_ && is_hovered()) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(qcolor(*hover_background_));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    // Centred as a layout would centre a widget of the icon's size.
    const int px = int(std::ceil(icon_size_));
    // An 18 pixel box with a 14 pixel icon gives (18 - 14) / 2 = 2, so the icon sits 2 pixels in
    // on each side. A fractional icon size is rounded up first, and an odd leftover pixel falls to
    // the right and bottom.
    const QRect box((width() - px) / 2, (height() - px) / 2, px, px);
    p.drawPixmap(box, icon_pixmap(icon_path(icon_), qcolor(shown_color()), box.size(), devicePixelRatioF()));
}

// ---- opacity ----

void set_opacity(QWidget* w, double opacity) {
    // An icon box applies opacity in its own paint event, so it needs no graphics effect.
    if (auto* box = qobject_cast<IconBox*>(w)) {
        box->set_opacity(opacity);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (opacity >= 1.0) {
        // Full opacity is expressed as having no effect at all, so the widget paints directly
        // again. Setting null also deletes the old effect, which the widget owns.
        if (effect) w->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    // A new effect starts at Qt's default of 0.7, not 1, so it passes through here too and gets
    // the requested value.
    if (effect->opacity() != opacity) effect->setOpacity(opacity);
}

// Mirrors set_opacity(): a widget without an opacity effect counts as fully opaque.
double opacity_of(const QWidget* w) {
    if (auto* box = qobject_cast<const IconBox*>(w)) return box->opacity();
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// ---- PaneItem ----

PaneItem::PaneItem(QWidget* parent) : Clickable(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(8);
    auto* dot_box = new QVBoxLayout;
    // Together with the item's own top margin of 4 this puts the dot 7 pixels down, beside the
    // title. The stretch below keeps it there when a note makes the item taller.
    dot_box->setContentsMargins(0, 3, 0, 0);
    dot_ = new ColorDot(this);
    dot_box->addWidget(dot_);
    dot_box->addStretch(1);
    h->addLayout(dot_box);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(0);
    title_ = new ElidedLabel(this);
    title_->setObjectName("pane-item-title");
    // The text's own width is ignored, so a long title cannot widen the item; it gets whatever
    // width the row has left.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    note_ = new ElidedLabel(this);
    note_->setObjectName("pane-item-note");
    note_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    text->addWidget(title_);
    text->addWidget(note_);
    h->addLayout(text, 1);
}

void PaneItem::set(const QString& title, const QString& note, std::optional<Hsla> color, bool active,
                   const Theme& theme, ClickHandler on_click) {
    title_->set(title, active ? theme.text : theme.muted, 12, QFont::Medium);
    note_->set(note, theme.muted, 11, QFont::Normal);
    // A hidden label takes no room in the layout, so an item without a note is only as tall as its
    // title.
    note_->setVisible(!note.isEmpty());
    dot_->set(color, theme.muted);
    hover_ = with_alpha_factor(theme.hover, 0.6f);
    set_on_click(std::move(on_click));
}

void PaneItem::paintEvent(QPaintEvent*) {
    if (!is_hovered()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(qcolor(hover_));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

// ---- ParkedToggle ----

ParkedToggle::ParkedToggle(QWidget* parent) : Clickable(parent) {
    // The caret and the label name this same group in set(), so they change colour together
    // wherever the pointer is on the row.
    set_hover_group(this, "parked-toggle");
    setFixedHeight(28);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 0, 8, 0);
    h->setSpacing(6);
    caret_ = new IconView(this);
    label_ = new ElidedLabel(this);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    h->addWidget(caret_, 0, Qt::AlignVCenter);
    h->addWidget(label_, 1, Qt::AlignVCenter);
}

void ParkedToggle::set(bool shown, std::size_t count, const Theme& theme, ClickHandler on_click) {
    caret_->set(shown ? Icon::CaretDown : Icon::CaretRight, 12, theme.muted);
    caret_->set_hover("parked-toggle", theme.text);
    label_->set(QString("Parked  %1").arg(count), theme.muted, 12, QFont::Medium);
    label_->set_hover("parked-toggle", theme.text);
    set_on_click(std::move(on_click));
}

// ---- TextAction ----

TextAction::TextAction(QWidget* parent) : Clickable(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(6, 0, 6, 0);
    label_ = new ElidedLabel(this);
    h->addWidget(label_);
}

void TextAction::set(const QString& text, int px, const Theme& theme, ClickHandler on_click) {
    // The hover group is the widget's object name, so the name has to be set before this is
    // called.
    const std::string group = objectName().toStdString();
    set_hover_group(this, group);
    label_->set(text, theme.muted, px, QFont::Normal);
    label_->set_hover(group, theme.text);
    set_on_click(std::move(on_click));
}

// ---- MetricRow ----

MetricRow::MetricRow(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    set_hover_group(this, "res-row");
    setFixedHeight(32);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 0, 8, 0);
    h->setSpacing(8);
    label_ = new QLabel(this);
    label_->setFixedWidth(32);
    value_ = new QLabel(this);
    value_->setFixedWidth(76);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    chart_ = new LineChart(this);
    chart_->setFixedHeight(18);
    chart_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pop_out_ = new IconBox(18, 14, this);
    pop_out_->setObjectName(id + ":1");
    set_tooltip(pop_out_, "Open in its own window");
    // The button starts transparent, not hidden, so its width stays reserved and the chart does
    // not change size when the pointer enters the row.
    set_opacity(pop_out_, 0);
    h->addWidget(label_);
    h->addWidget(value_);
    h->addWidget(chart_, 1);
    h->addWidget(pop_out_);
}

void MetricRow::set(const QString& label, const QString& value, std::vector<ChartSeries> series, float max,
                    const Theme& theme, ClickHandler on_pop_out) {
    set_label_text(*label_, label);
    set_label_style(*label_, 12, QFont::Normal, theme.muted);
    set_label_text(*value_, value);
    set_label_style(*value_, 12, QFont::Normal, theme.text);
    chart_->set_chart(std::move(series), std::nullopt, max);
    pop_out_->set(Icon::ArrowSquareOut, "pop-out", theme, std::nullopt, std::move(on_pop_out));
}

// Qt sends the row no leave event when the pointer moves on to one of its children, so the button
// stays visible while the pointer travels to it.
void MetricRow::enterEvent(QEnterEvent*) {
    set_opacity(pop_out_, 1);
}

void MetricRow::leaveEvent(QEvent*) {
    set_opacity(pop_out_, 0);
}

// ---- BrandMark ----

BrandMark::BrandMark(QWidget* parent) : Clickable(parent) {
    setFixedSize(90, 14);
}

void BrandMark::set(const Theme& theme, ClickHandler on_click) {
    const Hsla wordmark = with_alpha_factor(theme.text, 0.78f);
    // Only the wordmark follows the theme; the two icon layers have fixed colours, so nothing else
    // here can call for a repaint.
    if (wordmark != wordmark_) {
        wordmark_ = wordmark;
        update();
    }
    set_on_click(std::move(on_click));
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(is_hovered() ? 1.0 : 0.75);
    const qreal dpr = devicePixelRatioF();
    const struct {
        const char* path;
        Hsla color;
    } layers[] = {
        {"brand/wordmark.svg", wordmark_},
        {"brand/icon-back.svg", Hsla{0.602477f, 0.718447f, 0.403922f, 1.0f}},
        {"brand/icon-front.svg", Hsla{0.512579f, 0.850267f, 0.633333f, 0.89f}},
    };
    // The layers are painted in order, later ones on top, and each is rendered to the whole
    // widget's size, so the drawings line up only if they share one canvas. A layer whose pixmap
    // is null is skipped.
    for (const auto& layer : layers) {
        const QPixmap pm = icon_pixmap(layer.path, qcolor(layer.color), size(), dpr);
        if (!pm.isNull()) p.drawPixmap(rect(), pm);
    }
}

// ---- PaneList, ParkedBox ----

PaneList::PaneList(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12 + 1 + 8, 2, 0, 6);  // margin, rule, padding
    v->setSpacing(1);
}

void PaneList::set_rule(const Hsla& color) {
    if (color == rule_) return;
    rule_ = color;
    update();
}

void PaneList::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // The rule lies in the left margin reserved by the constructor, at x = 12, and leaves out the
    // 2 pixels above and 6 below the rows: at a height of 60 it is 52 long and ends at 54.
    fill_exposed(p, e->region(), QRect(12, 2, 1, height() - 8), qcolor(rule_));
}

ParkedBox::ParkedBox(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8 + 1 + 8, 0, 0);  // margin, rule, the toggle's margin
    v->setSpacing(0);
    toggle_ = new ParkedToggle(this);
    toggle_->setObjectName("parked-toggle");
    v->addWidget(toggle_);
}

void ParkedBox::set_rule(const Hsla& color) {
    if (color == rule_) return;
    rule_ = color;
    update();
}

void ParkedBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The y of 8 matches the first part of the layout's top margin, so the rule lies between the
    // content above and the toggle, with 8 pixels on either side.
    p.fillRect(QRect(0, 8, width(), 1), qcolor(rule_));
}

ParkedRows::ParkedRows(QWidget* parent) : QWidget(parent) {
    setFixedHeight(0);
}

// The height covers the full count, whether or not a widget exists for each row, so the scroll
// range stays right. With a pitch of 30 and rows of 28, say, three rows would take 3 * 30 - 2 =
// 88. Zero is handled apart, as the formula would go negative.
void ParkedRows::set_count(std::size_t count) {
    if (count == count_) return;
    count_ = count;
    // The gap below the last row is the list's own spacing.
    setFixedHeight(count == 0 ? 0 : int(count) * kPitch - (kPitch - kRowHeight));
}

// The position depends on the index alone, so a row can be moved to another index by placing it
// again. The row must be a child of this list, as the coordinates are the list's own.
void ParkedRows::place(QWidget* row, std::size_t index) {
    const QRect at(0, int(index) * kPitch, width(), kRowHeight);
    if (row->geometry() != at) row->setGeometry(at);
}

void ParkedRows::resizeEvent(QResizeEvent*) {
    // With no layout to do it, rows already placed have to follow a new width here. Their position
    // and height stay as place() left them.
    for (QObject* child : children()) {
        if (auto* row = qobject_cast<QWidget*>(child); row && row->width() != width())
            row->resize(width(), row->height());
    }
}

}  // namespace korvid
