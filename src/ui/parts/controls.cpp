/*
 * Handles clicks once, in Clickable, and builds the looks of the buttons and menu rows on top of
 * it. The set() methods copy texts and colours out of the theme, and paintEvent() draws from those
 * copies and from the hover state at that moment. A new theme therefore shows only after set() is
 * called again. The builder functions create a widget and call set() on it once.
 */
#include "ui/parts/controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/parts/colors.h"
#include "ui/parts/element_id.h"
#include "ui/parts/hover.h"
#include "ui/parts/tooltip.h"

namespace korvid {

namespace {
constexpr qreal kRadius = 6;
constexpr int kButtonHeight = 30;
constexpr int kButtonPadding = 12;
constexpr int kRowHeight = 28;
constexpr int kRowPadding = 8;

// Leaves the painter with no pen, so callers that draw text afterwards must set one first.
void fill_rounded(QPainter& p, const QRectF& r, const Hsla& color) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(qcolor(color));
    p.drawRoundedRect(r, kRadius, kRadius);
}
}  // namespace

// ---- Clickable ----

Clickable::Clickable(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    repaint_on_hover(this);
}

bool Clickable::is_hovered() const {
    return hovered(this);
}

void Clickable::mousePressEvent(QMouseEvent* e) {
    e->accept();  // never reaches the row or pane around the control
    if (e->button() == Qt::LeftButton) pressed_ = true;
}

// The first release has cleared pressed_. Unless it is set again here, the release that follows is
// ignored and a fast double click counts as one click.
void Clickable::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends Press, Release, DblClick, Release: the second click starts here.
    e->accept();
    if (e->button() == Qt::LeftButton) pressed_ = true;
}

void Clickable::mouseMoveEvent(QMouseEvent* e) {
    // QWidget's own handler ignores a move, which would pass it on to the parent.
    e->accept();
}

void Clickable::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // A release counts only if its left press began on this control.
    if (e->button() != Qt::LeftButton || !pressed_) return;
    // Cleared before the position test, so letting go outside cancels the click. The position can
    // lie outside because Qt keeps sending the mouse to the pressed widget until the release.
    pressed_ = false;
    if (!rect().contains(e->position().toPoint())) return;
    if (on_click_) {
        auto handler = on_click_;  // the handler may re-render and replace it
        handler();
    }
}

// ---- IconButton ----

IconButton::IconButton(QWidget* parent) : Clickable(parent) {
    // The same group name is given to group_hover_color() in set(), so the icon changes colour
    // with hover over the whole button, not just over the icon.
    set_hover_group(this, "icon-button");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    icon_ = new IconView(this);
    layout->addWidget(icon_, 0, Qt::AlignCenter);
}

void IconButton::set(Icon icon, const QString& tooltip, float size, float icon_size, const Theme& theme,
                     ClickHandler on_click) {
    // Rounded up to whole pixels: 20.5 gives a square of 21.
    const int px = int(std::ceil(size));
    setFixedSize(px, px);
    icon_->set(icon, icon_size, theme.muted);
    group_hover_color(icon_, "icon-button", theme.text);
    // paintEvent() draws nothing but the hover background, so only a change of that colour calls
    // for a repaint. The comparison has to come before hover_ is overwritten.
    const bool repaint = hover_ != theme.hover;
    hover_ = theme.hover;
    if (tooltip != tooltip_) {
        tooltip_ = tooltip;
        set_tooltip(this, tooltip);
    }
    set_on_click(std::move(on_click));
    if (repaint) update();
}

void IconButton::paintEvent(QPaintEvent*) {
    if (!is_hovered()) return;
    QPainter p(this);
    fill_rounded(p, rect(), hover_);
}

IconButton* icon_button(const QString& id, Icon icon, const QString& tooltip, float size, float icon_size,
                        const Theme& theme, ClickHandler on_click, QWidget* parent) {
    auto* b = with_id(new IconButton(parent), id);
    b->set(icon, tooltip, size, icon_size, theme, std::move(on_click));
    return b;
}

// ---- Button ----

Button::Button(QWidget* parent) : Clickable(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Button::set(const QString& label, bool primary, const Theme& theme, ClickHandler on_click) {
    // Compared before label_ is overwritten. Of the arguments only the label changes the width, so
    // a new theme or handler leaves the size alone.
    const bool relabel = label != label_;
    label_ = label;
    primary_ = primary;
    background_ = primary ? theme.accent : theme.hover;
    text_ = primary ? theme.accent_text : theme.text;
    set_on_click(std::move(on_click));
    if (relabel) {
        // sizeHint() measures label_, so the new label must be stored by now.
        setFixedSize(sizeHint());
        updateGeometry();
    }
    update();
}

Hsla Button::shown_background() const {
    if (!is_hovered()) return background_;
    return with_alpha_factor(background_, primary_ ? 0.85f : 0.7f);
}

QSize Button::sizeHint() const {
    // Rounded up so that the last glyph is not cut: a text 40.3 px wide counts as 41, and with the
    // padding the button is 65 px wide.
    const int text = label_.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(font()).horizontalAdvance(label_)));
    return {text + 2 * kButtonPadding, kButtonHeight};
}

void Button::changeEvent(QEvent* e) {
    // A fixed size does not follow the font by itself, so the label is measured again.
    if (e->type() == QEvent::FontChange) setFixedSize(sizeHint());
    QWidget::changeEvent(e);
}

void Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    fill_rounded(p, rect(), shown_background());
    p.setPen(qcolor(text_));
    p.drawText(rect().adjusted(kButtonPadding, 0, -kButtonPadding, 0), Qt::AlignCenter, label_);
}

Button* button(const QString& id, const QString& label, bool primary, const Theme& theme,
               ClickHandler on_click, QWidget* parent) {
    auto* b = with_id(new Button(parent), id);
    b->set(label, primary, theme, std::move(on_click));
    // set() fixes the size only when the label changes, and an empty label equals the initial one.
    // This line sizes that case too, to 24 by 30 px.
    b->setFixedSize(b->sizeHint());
    return b;
}

// ---- MenuRow ----

MenuRow::MenuRow(QWidget* parent) : Clickable(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kRowHeight);
}

void MenuRow::set(const QString& label, const Theme& theme, bool destructive, ClickHandler on_click) {
    label_ = label;
    destructive_ = destructive;
    text_ = destructive ? kDestructiveColor : theme.text;
    hover_ = theme.hover;
    set_on_click(std::move(on_click));
    // The height is fixed, but the width hint follows the label, so the layout has to ask for it
    // again.
    updateGeometry();
    update();
}

QSize MenuRow::sizeHint() const {
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(label_))) + 2 * kRowPadding, kRowHeight};
}

void MenuRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (is_hovered()) fill_rounded(p, rect(), hover_);
    p.setPen(qcolor(text_));
    p.drawText(rect().adjusted(kRowPadding, 0, -kRowPadding, 0), Qt::AlignVCenter | Qt::AlignLeft, label_);
}

MenuRow* menu_row(const QString& id, const QString& label, const Theme& theme, bool destructive,
                  ClickHandler on_click, QWidget* parent) {
    auto* r = with_id(new MenuRow(parent), id);
    r->set(label, theme, destructive, std::move(on_click));
    return r;
}

// ---- SectionLabel ----

SectionLabel::SectionLabel(QWidget* parent) : QWidget(parent) {
    // Starts from the inherited font, so only the size and weight differ from the surroundings.
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    setFont(f);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SectionLabel::set(const Theme& theme, const QString& text) {
    text_ = text;
    color_ = theme.muted;
    updateGeometry();
    update();
}

QSize SectionLabel::sizeHint() const {
    QFontMetricsF fm(font());
    // The extra 16 and 8 are the insets of paintEvent(), 8 px at each side and 4 px above and
    // below; the two must change together.
    return {int(std::ceil(fm.horizontalAdvance(text_))) + 16, int(std::ceil(fm.height())) + 8};
}

void SectionLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(qcolor(color_));
    p.drawText(rect().adjusted(8, 4, -8, -4), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

SectionLabel* section_label(const Theme& theme, const QString& text, QWidget* parent) {
    auto* l = new SectionLabel(parent);
    l->set(theme, text);
    return l;
}

QString shortcut_text(QChar key) {
    // The key may come in either case: 't' also gives "Ctrl+Shift+T".
    return QStringLiteral("Ctrl+Shift+") + key.toUpper();
}

QString with_shortcut(const QString& template_text, const QString& shortcut) {
    QString out = template_text;
    const qsizetype at = out.indexOf(QStringLiteral("{}"));
    // Only the first "{}" is replaced, and a text without one comes back unchanged.
    if (at >= 0) out.replace(at, 2, shortcut);
    return out;
}

}  // namespace korvid
