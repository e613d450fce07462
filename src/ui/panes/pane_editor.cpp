/*
 * Builds the floating editor of a pane's name, note and colour and keeps it in line with its pane.
 * The constructor makes the panel with two empty holders; set() moves the caller's TextInput
 * fields into them, refreshes the colour choices and ends in place(), which fits the note to the
 * window's height. The fields are only borrowed, so the destructor takes them out before the panel
 * is deleted. Colour clicks go to AppState through the glue functions, with the pane id given to
 * set().
 */
#include "ui/panes/pane_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "state/app_state.h"
#include "theme/global_theme.h"
#include "ui/glue/glue.h"
#include "ui/parts/colors.h"
#include "ui/parts/element_id.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/hover.h"
#include "ui/parts/icons.h"
#include "ui/parts/popover.h"
#include "ui/parts/tooltip.h"
#include "ui/text_input/text_input.h"

namespace korvid {

namespace {
constexpr int kChoice = 24;
constexpr const char* kHint = "Saved as you type. Esc or a click outside closes this.";

ElidedLabel* small_label(QWidget* parent, const QString& text, const Theme& theme) {
    auto* l = new ElidedLabel(parent);
    l->set(text, theme.text, 12, 500);
    return l;
}
}  // namespace

QString pane_color_label(PaneColor color) {
    // Indexed by the enum's value, so the order must follow PaneColor, and a new colour needs its
    // label here or the index runs past the end.
    static const char* labels[] = {"Cyan", "Blue", "Green", "Amber", "Orange", "Rose", "Violet", "Graphite"};
    return labels[static_cast<int>(color)];
}

// ---- swatch ----

Swatch::Swatch(QWidget* parent) : Clickable(parent) {
    setFixedSize(kChoice, kChoice);
    setCursor(Qt::PointingHandCursor);
}

void Swatch::set(PaneColor color, bool current, const Theme& theme, ClickHandler on_click) {
    setObjectName(element_id("swatch", static_cast<std::size_t>(color)));
    fill_ = theme.pane_color(color);
    ring_ = theme.text;
    current_ = current;
    set_tooltip(this, pane_color_label(color));
    set_on_click(std::move(on_click));
    update();
}

Hsla Swatch::ring() const {
    return current_ ? ring_ : Hsla{0, 0, 0, 0};
}

void Swatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, to_qcolor(fill_));
    if (current_) {
        p.setPen(QPen(to_qcolor(ring_), 2));
        p.setBrush(Qt::NoBrush);
        // The 2 px pen runs 1 px inside the edge, so the ring covers the swatch's outer 2 px and
        // none of it is cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
}

// ---- no colour ----

NoColorButton::NoColorButton(QWidget* parent) : Clickable(parent) {
    setObjectName("no-color");
    setFixedSize(kChoice, kChoice);
    setCursor(Qt::PointingHandCursor);
    repaint_on_hover(this);
    icon_ = icon(Icon::Prohibit, 14, Hsla{}, this);
    // Centred by hand, as the button has no layout: (24 - 14) / 2 leaves 5 px on each side.
    icon_->move((kChoice - 14) / 2, (kChoice - 14) / 2);
    set_tooltip(this, "No color");
}

void NoColorButton::set(bool current, const Theme& theme, ClickHandler on_click) {
    current_ = current;
    outline_ = current ? theme.text : theme.border_strong;
    hover_ = theme.hover;
    icon_->set(Icon::Prohibit, 14, current ? theme.text : theme.muted);
    set_on_click(std::move(on_click));
    update();
}

void NoColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(to_qcolor(outline_), 1));
    p.setBrush(hovered(this) ? QBrush(to_qcolor(hover_)) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, 6, 6);
}

// ---- editor ----

PaneEditor::PaneEditor(QWidget* window) {
    panel_ = popover_panel(current_theme(), window);
    panel_->setObjectName("pane-editor");
    auto* column = panel_->column();
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    // Adds a captioned, still empty box to the column and gives it back through holder.
    // take_field() relies on the box having a QVBoxLayout, and the caption joins labels_ so that
    // set() can recolour it.
    auto field_box = [&](const QString& label, QWidget*& holder) {
        auto* box = new QWidget(panel_);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        auto* l = small_label(box, label, current_theme());
        labels_.push_back(l);
        v->addWidget(l);
        holder = box;
        column->addWidget(box);
    };
    field_box("Name", name_holder_);
    field_box("Note", note_holder_);

    auto* colors = new QWidget(panel_);
    auto* cv = new QVBoxLayout(colors);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(6);
    auto* color_label = small_label(colors, "Color", current_theme());
    labels_.push_back(color_label);
    cv->addWidget(color_label);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    no_color_ = new NoColorButton(colors);
    row->addWidget(no_color_);
    for (int k = 0; k < kPaneColorCount; ++k) {
        swatches_[k] = new Swatch(colors);
        row->addWidget(swatches_[k]);
    }
    row->addStretch(1);
    cv->addLayout(row);
    column->addWidget(colors);

    auto* hint = new ElidedLabel(panel_);
    hint->setObjectName("pane-editor-hint");
    hint->set(kHint, current_theme().muted, 11);
    labels_.push_back(hint);
    column->addWidget(hint);
}

PaneEditor::~PaneEditor() {
    // A QWidget deletes its children, so the borrowed fields must leave before the panel goes. A
    // field that no longer sits in this panel is left alone.
    for (QPointer<TextInput>* f : {&name_, &note_}) {
        if (*f && panel_ && panel_->isAncestorOf(*f)) {
            (*f)->hide();
            (*f)->setParent(nullptr);
        }
    }
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
    }
}

// Puts field into holder and remembers it in slot; a null field empties the slot. A field already
// in place returns early, since changing a widget's parent hides it and would interrupt typing.
// The previous field is released only while it still sits in this holder; if it has been moved
// elsewhere, its new place is kept.
void PaneEditor::take_field(QPointer<TextInput>& slot, TextInput* field, QWidget* holder) {
    if (slot == field && (!field || field->parentWidget() == holder)) return;
    if (slot && slot != field && slot->parentWidget() == holder) {
        slot->hide();
        slot->setParent(nullptr);
    }
    slot = field;
    if (!field) return;
    field->setParent(holder);
    static_cast<QVBoxLayout*>(holder->layout())->addWidget(field);
    field->show();
}

void PaneEditor::set(const PaneEditorInputs& inputs, std::optional<PaneColor> color, QWidget* pane_widget,
                     const Theme& theme, AppState& state) {
    pane_id_ = inputs.pane_id;
    anchor_ = pane_widget;
    if (!panel_) return;
    panel_->set_theme(theme);
    take_field(name_, inputs.name.data(), name_holder_);
    take_field(note_, inputs.note.data(), note_holder_);
    // Every entry of labels_ is an ElidedLabel, which the cast depends on. The hint is told from
    // the captions by its object name, as it alone is muted.
    for (QWidget* w : labels_) {
        auto* l = static_cast<ElidedLabel*>(w);
        l->set(l->text(), l->objectName() == "pane-editor-hint" ? theme.muted : theme.text);
    }
    const QPointer<AppState> s(&state);
    // An empty optional makes this button the current one and equals no PaneColor, so no swatch is
    // ringed then. The listeners copy the id and keep acting on this pane even if pane_id_
    // changes.
    no_color_->set(!color, theme, [s, id = pane_id_] {
        if (s) on_no_color_click(*s, id);
    });
    for (int k = 0; k < kPaneColorCount; ++k) {
        const auto c = static_cast<PaneColor>(k);
        swatches_[k]->set(c, color == c, theme, [s, id = pane_id_, c] {
            if (s) on_swatch_click(*s, id, c);
        });
    }
    place();
}

// The note's cap from an earlier call is lifted before measuring; otherwise a note once cut short
// could not grow again when the window does.
void PaneEditor::place() {
    if (!panel_ || !anchor_) return;
    // A note of many lines grows the panel only as far as the window holds it; past that
    // the note scrolls inside its box, so its cursor is never below the window's edge.
    if (note_ && note_->parentWidget() == note_holder_ && panel_->parentWidget()) {
        // The holder's updateGeometry drops the panel's cached size of it, so the panel's
        // size hint below counts the note as it is now.
        note_->setMaximumHeight(QWIDGETSIZE_MAX);
        note_holder_->updateGeometry();
        const int over = panel_->sizeHint().height() - panel_->parentWidget()->height();
        if (over > 0) {
            // With a window 600 px high and a panel hint of 700, over is 100, and a note wanting
            // 400 px is held to 300. The note's minimum hint is the floor, however small the
            // window.
            note_->setMaximumHeight(
                std::max(note_->minimumSizeHint().height(), note_->sizeHint().height() - over));
            note_holder_->updateGeometry();
        }
    }
    panel_->place(anchor_, kOffset, kWidth);
}

}  // namespace korvid
