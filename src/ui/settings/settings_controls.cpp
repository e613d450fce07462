/*
 * Paints the small clickable controls of the settings page: a switch, chips and their group, a
 * stepper button and a navigation entry. Where a control has a set() method, it stores the state,
 * theme and click handler and asks for a repaint; paintEvent then draws from the stored fields
 * alone. A click does not change the look by itself here: the handler runs, and the new state
 * shows once set() is called again with it.
 */
#include "ui/settings/settings_page.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "state/app_state.h"
#include "ui/glue/glue.h"
#include "ui/glue/platform.h"
#include "ui/glue/settings_glue.h"
#include "ui/panes/panes_view.h"
#include "ui/parts/colors.h"
#include "ui/parts/element_id.h"
#include "ui/parts/hover.h"
#include "ui/parts/icons.h"
#include "ui/parts/scroll_bars.h"
#include "ui/settings/about_links.h"
#include "ui/settings/section_builders.h"
#include "ui/text_input/text_input.h"
#include "updater/build_settings.h"

namespace korvid {

// The fixed 36 by 20 size is repeated as plain numbers in paintEvent, so the two have to change
// together.
SettingsSwitch::SettingsSwitch(QWidget* parent) : Clickable(parent) {
    setFixedSize(36, 20);
    setCursor(Qt::PointingHandCursor);
}

void SettingsSwitch::set(bool on, const Theme& theme, ClickHandler on_click) {
    on_ = on;
    theme_ = theme;
    set_on_click(std::move(on_click));
    update();
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fill_rounded(p, QRectF(0, 0, 36, 20), 10, on_ ? theme_.accent : theme_.border_strong);
    // The knob is 16 px wide and keeps 2 px from the edge on either side: off it starts at 2, on
    // it starts at 18 and ends at 34 of 36.
    fill_rounded(p, QRectF(on_ ? 18 : 2, 2, 16, 16), 8, on_ ? theme_.accent_text : theme_.text);
}

Chip::Chip(QWidget* parent) : Clickable(parent) {
    setFixedHeight(26);
    setCursor(Qt::PointingHandCursor);
    repaint_on_hover(this);
    setFont(sized_font(this, 12));
}

void Chip::set(const QString& label, bool selected, const Theme& theme, ClickHandler on_click) {
    // A new label or selection asks the parent layout to measure again. A change of theme or
    // handler alone needs just the repaint.
    const bool resized = label != label_ || selected != selected_;
    label_ = label;
    selected_ = selected;
    theme_ = theme;
    setFont(sized_font(this, 12, selected ? 500 : 400));
    set_on_click(std::move(on_click));
    if (resized) updateGeometry();
    update();
}

QSize Chip::sizeHint() const {
    // Measured at the selected weight of 500 even when the chip is drawn at 400, so selecting it
    // does not shift its neighbours. The extra 24 px are 12 on each side: a 40 px label gives a
    // chip 64 px wide.
    QFont f = sized_font(this, 12, 500);
    return {QFontMetrics(f).horizontalAdvance(label_) + 24, 26};
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected_ || hovered(this)) fill_rounded(p, QRectF(rect()), 6, theme_.hover);
    // A hovered chip has the same background as a selected one; the text color tells them apart.
    p.setPen(qcolor(selected_ ? theme_.text : theme_.muted));
    p.drawText(rect(), Qt::AlignCenter, label_);
}

// The labels are fixed here for the group's lifetime. The chips start unselected and with an empty
// click handler; the first call of set() gives them both.
ChipGroup::ChipGroup(const QString& name, const QStringList& labels, const Theme& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    for (int k = 0; k < labels.size(); ++k) {
        auto* c = with_id(new Chip(this), element_id(name.toStdString(), std::size_t(k)));
        c->set(labels[k], false, theme, {});
        row->addWidget(c);
        chips_.push_back(c);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Passes each chip its own label back, so just selection, theme and handler change. With no value
// in selected, no chip is marked. Each handler holds its own copy of on_choose and the chip's
// index, counted from 0.
void ChipGroup::set(std::optional<int> selected, const Theme& theme, std::function<void(int)> on_choose) {
    theme_ = theme;
    for (int k = 0; k < int(chips_.size()); ++k)
        chips_[std::size_t(k)]->set(chips_[std::size_t(k)]->label(), selected && *selected == k, theme,
                                    [on_choose, k] { on_choose(k); });
    update();
}

void ChipGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fill_rounded(p, QRectF(rect()), 8, theme_.surface);
}

StepperButton::StepperButton(Icon icon_kind, const Theme& theme, QWidget* parent)
    : Clickable(parent), theme_(theme) {
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    repaint_on_hover(this);
    auto* i = icon(icon_kind, 14, theme.text, this);
    // The icon covers the middle of the button and would otherwise take the mouse events meant for
    // it. At 14 px and an offset of 6 it is centred: 6 + 14 + 6 = 26.
    i->setAttribute(Qt::WA_TransparentForMouseEvents);
    i->move(6, 6);
}

void StepperButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fill_rounded(p, QRectF(rect()), 6, hovered(this) ? theme_.hover : theme_.surface);
}

NavEntry::NavEntry(bool back, QWidget* parent) : Clickable(parent), back_(back) {
    setFixedHeight(back ? 28 : 30);
    if (back) {
        // The default theme's color is a placeholder until set() recolors the arrow. Ordinary
        // entries have no arrow, which is why set() tests the pointer.
        arrow_ = icon(Icon::ArrowLeft, 16, Theme{}.text, this);
        arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
        arrow_->move(8, 6);
    }
    setCursor(Qt::PointingHandCursor);
    repaint_on_hover(this);
    setFont(sized_font(this, kTextSize));
}

void NavEntry::set(const QString& label, bool selected, const Theme& theme, ClickHandler on_click) {
    label_ = label;
    selected_ = selected;
    theme_ = theme;
    if (arrow_) arrow_->set(Icon::ArrowLeft, 16, theme.text);
    set_on_click(std::move(on_click));
    update();
}

QSize NavEntry::sizeHint() const {
    // The heights repeat those fixed in the constructor and must match them.
    return {156, back_ ? 28 : 30};
}

void NavEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool hov = hovered(this);
    QRectF r(rect());
    if (back_) {
        if (hov) fill_rounded(p, r, 6, theme_.hover);
        p.setPen(qcolor(theme_.text));
        // The text starts at 32 px: 8 of margin, 16 of arrow and 8 of gap. The early return means
        // a back entry is not drawn as selected, whatever set() was given.
        p.drawText(r.adjusted(8 + 16 + 8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, label_);
        return;
    }
    // Selection is tested first, so a selected entry keeps its full background under the mouse;
    // other entries get a fainter one.
    if (selected_)
        fill_rounded(p, r, 6, theme_.hover);
    else if (hov)
        fill_rounded(p, r, 6, with_alpha_factor(theme_.hover, 0.6f));
    p.setPen(qcolor(selected_ || hov ? theme_.text : theme_.muted));
    p.drawText(r.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, label_);
}

}  // namespace korvid
