/*
 * Makes the labels, rows and controls that settings sections are put together from. A control that
 * depends on settings pushes a closure onto b.updaters while it is built; running the closures
 * with a snapshot and the AppState fills in values, visibility and click handlers. Until that
 * first run a switch, button or stepper has no click action from here. The closures hold their
 * widgets by QPointer and skip those already deleted. Widgets start without a parent and are owned
 * by the box whose layout takes them in.
 */
#include "ui/settings/section_builders.h"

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
#include "ui/settings/settings_layouts.h"
#include "ui/text_input/text_input.h"
#include "updater/build_settings.h"

namespace korvid {

void fill_rounded(QPainter& p, const QRectF& r, qreal radius, const Hsla& color) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, qcolor(color));
}

// Starts from the widget's own font, so family and style carry over and only size and weight
// change.
QFont sized_font(const QWidget* w, int pixel_size, int weight) {
    QFont f = w->font();
    f.setPixelSize(pixel_size);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A text in a box: colour, size and weight fixed when built.
QLabel* text_label(const QString& text, const Hsla& color, int pixel_size, int weight, int max_width,
                   bool wrap) {
    auto* l = new QLabel(text);
    l->setFont(sized_font(l, pixel_size, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, qcolor(color));
    l->setPalette(p);
    l->setWordWrap(wrap);
    // Plain text keeps characters such as < and & from being read as markup.
    l->setTextFormat(Qt::PlainText);
    // Zero means no limit.
    if (max_width > 0) l->setMaximumWidth(max_width);
    return l;
}

WrapText* wrap_text(const QString& text, const Hsla& color, int pixel_size, int max_width) {
    auto* t = new WrapText(text, max_width);
    t->setFont(sized_font(t, pixel_size));
    QPalette p = t->palette();
    p.setColor(QPalette::WindowText, qcolor(color));
    t->setPalette(p);
    return t;
}

// A wrapping text at most max_width wide: in a row with a stretch after it, so its
// height is taken at the width it really gets.
QWidget* capped_text(const QString& text, const Hsla& color, int pixel_size, int max_width) {
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The label has the only stretch factor, so it grows to its cap before the spacer gets
    // anything. With a cap of 560 in a box 800 wide the label gets 560 and the spacer 240; in a
    // box 400 wide the label gets all 400 and wraps there.
    h->addWidget(text_label(text, color, pixel_size, 400, max_width), 1);
    h->addStretch(0);
    return box;
}

QWidget* settings_group(const Theme& theme, const QString& title, const QString& description,
                        const std::vector<QWidget*>& rows) {
    auto* group = new QWidget;
    auto* col = new QVBoxLayout(group);
    // The 32 px below are the gap between groups, because container() adds no spacing of its own.
    col->setContentsMargins(0, 0, 0, 32);
    col->setSpacing(4);
    auto* header = new QWidget;
    auto* hcol = new QVBoxLayout(header);
    hcol->setContentsMargins(0, 0, 0, 8);
    hcol->setSpacing(2);
    hcol->addWidget(text_label(title, theme.text, 15, 600));
    // An empty description adds no label, so no blank line or extra spacing is left under the
    // title.
    if (!description.isEmpty()) hcol->addWidget(capped_text(description, theme.muted, kTextSize, 560));
    col->addWidget(header);
    auto* body = new QWidget;
    auto* bcol = new QVBoxLayout(body);
    bcol->setContentsMargins(0, 0, 0, 0);
    bcol->setSpacing(0);
    for (QWidget* r : rows) bcol->addWidget(r);
    col->addWidget(body);
    return group;
}

namespace {
// A row with a 1 px bottom border in Theme.border.
class RowFrame : public QWidget {
public:
    explicit RowFrame(const Theme& theme) : border_(theme.border) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The last pixel line inside the widget: at a height of 50 this fills y = 49.
        p.fillRect(QRect(0, height() - 1, width(), 1), qcolor(border_));
    }

private:
    Hsla border_;
};
// The box of a settings text field: 300 px wide where there is room, down to
// kFieldMinWidth where there is not.
constexpr int kFieldWidth = 300;
constexpr int kFieldMinWidth = 140;
class FieldBox : public QWidget {
public:
    FieldBox() {
        setMinimumWidth(kFieldMinWidth);
        setMaximumWidth(kFieldWidth);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The width is a constant because the box is empty until an updater puts a field in it; the
    // height still follows the layout.
    QSize sizeHint() const override { return {kFieldWidth, QWidget::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {kFieldMinWidth, QWidget::minimumSizeHint().height()}; }
};
}  // namespace

QWidget* settings_row(const Theme& theme, const QString& label, const QString& description,
                      QWidget* control) {
    auto* row = new RowFrame(theme);
    auto* left = new QWidget;
    auto* lcol = new QVBoxLayout(left);
    lcol->setContentsMargins(0, 0, 0, 0);
    lcol->setSpacing(2);
    lcol->addWidget(text_label(label, theme.text, kTextSize, 500));
    if (!description.isEmpty()) lcol->addWidget(capped_text(description, theme.muted, 12, 460));
    left->setMinimumWidth(0);
    // Side by side while the text keeps a readable width, else the control under the text.
    auto* layout = new SettingsRowLayout(row, left, control);
    // The extra pixel at the bottom is the border line drawn by RowFrame, which leaves 12 px clear
    // above and below the content.
    layout->setContentsMargins(0, 12, 0, 13);
    return row;
}

// The switch shows value(settings) from the latest snapshot, and a click asks for the opposite of
// what was shown then: with true shown, update gets false. The handler is replaced at each update,
// so the captured value follows the snapshot.
SettingsSwitch* settings_switch(SectionBuild& b, const QString& id,
                                std::function<bool(const Settings&)> value, void (*update)(AppState&, bool)) {
    auto* sw = with_id(new SettingsSwitch, id);
    // Copied because the closure can outlive the SectionBuild that b refers to.
    const Theme theme = b.theme;
    QPointer<SettingsSwitch> guard(sw);
    b.updaters.push_back([guard, theme, value, update](const WindowSnapshot& snap, AppState& state) {
        if (!guard) return;
        const bool shown = value(snap.settings);
        guard->set(shown, theme, [s = QPointer<AppState>(&state), shown, update] {
            if (s) update(*s, !shown);
        });
    });
    return sw;
}


QWidget* key_badge(const Theme& theme, const QString& text) {
    auto* l = new QLabel(text);
    l->setFont(sized_font(l, 12));
    // HexArgb writes #AARRGGBB, which style sheets accept, so a translucent theme color keeps its
    // alpha: half-transparent black becomes #80000000.
    l->setStyleSheet(QStringLiteral("QLabel { padding: 2px 8px; border-radius: 6px; border: 1px solid %1;"
                                    " background: %2; color: %3; }")
                         .arg(qcolor(theme.border_strong).name(QColor::HexArgb),
                              qcolor(theme.surface).name(QColor::HexArgb),
                              qcolor(theme.text).name(QColor::HexArgb)));
    return l;
}

// Builds only the box. The TextInput itself comes from snap.settings_inputs under field_id and is
// moved in by the updater, so the box stays empty while the snapshot has no such entry.
QWidget* settings_text_field(SectionBuild& b, const std::string& field_id) {
    auto* box = new FieldBox;
    box->setObjectName(QStringLiteral("field-box-%1").arg(QString::fromStdString(field_id)));
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    QPointer<QWidget> guard(box);
    b.updaters.push_back([guard, field_id](const WindowSnapshot& snap, AppState&) {
        if (!guard) return;
        TextInput* wanted = nullptr;
        if (auto it = snap.settings_inputs.find(field_id); it != snap.settings_inputs.end())
            wanted = it->second;
        // Fields this box showed before and the window no longer holds.
        for (TextInput* other : guard->findChildren<TextInput*>(Qt::FindDirectChildrenOnly))
            if (other != wanted) {
                // The field is handed to the window instead of being deleted, so deleting this box
                // later does not take the field with it.
                guard->layout()->removeWidget(other);
                other->hide();
                other->setParent(guard->window());
            }
        // Moving the field on every update would hide it and drop the keyboard focus in the middle
        // of typing, so it moves only when its parent differs.
        if (wanted && wanted->parentWidget() != guard) {
            wanted->setParent(guard);
            guard->layout()->addWidget(wanted);
        }
        // isVisibleTo() asks whether the field would show if the box did, so a page that is itself
        // hidden does not cause repeated show() calls.
        if (wanted && !wanted->isVisibleTo(guard)) wanted->show();
    });
    return box;
}

QWidget* container(const std::vector<QWidget*>& groups) {
    auto* c = new QWidget;
    auto* col = new QVBoxLayout(c);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (QWidget* g : groups) col->addWidget(g);
    return c;
}

QWidget* hrow(const std::vector<QWidget*>& items, int gap) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(gap);
    // Centered items keep their own height instead of being stretched to the tallest one.
    for (QWidget* i : items) h->addWidget(i, 0, Qt::AlignVCenter);
    return w;
}

// A widget shown only while pred(snapshot) holds.
void show_while(SectionBuild& b, QWidget* w, std::function<bool(const WindowSnapshot&)> pred) {
    // The widget needs a parent before the updaters run, since setVisible(true) on a parentless
    // widget opens it as a separate window.
    QPointer<QWidget> guard(w);
    b.updaters.push_back([guard, pred](const WindowSnapshot& snap, AppState&) {
        if (guard) guard->setVisible(pred(snap));
    });
}

// A page button whose click runs fn(state).
Button* page_button(SectionBuild& b, const QString& id, const QString& label, bool primary,
                    std::function<void(AppState&)> fn) {
    // Made with an empty handler because no AppState is at hand yet; the updater sets one that
    // does nothing once the AppState is gone.
    auto* btn = button(id, label, primary, b.theme, {});
    QPointer<Button> guard(btn);
    const Theme theme = b.theme;
    b.updaters.push_back([guard, theme, label, primary, fn](const WindowSnapshot&, AppState& state) {
        if (guard)
            guard->set(label, primary, theme, [s = QPointer<AppState>(&state), fn] {
                if (s) fn(*s);
            });
    });
    return btn;
}

// The buttons only call minus or plus, and the number shown is always text(settings) from the
// snapshot. No limit is applied here, so a smallest or largest value has to be kept by those
// functions.
QWidget* stepper(SectionBuild& b, const QString& name, std::function<QString(const Settings&)> text,
                 void (*minus)(AppState&), void (*plus)(AppState&)) {
    auto* minus_b = with_id(new StepperButton(Icon::Minus, b.theme), element_id(name.toStdString(), 0));
    auto* plus_b = with_id(new StepperButton(Icon::Plus, b.theme), element_id(name.toStdString(), 1));
    auto* value = text_label(QString(), b.theme.text, kTextSize, 400, 0, false);
    value->setObjectName(QStringLiteral("%1-value").arg(name));
    // A fixed width keeps the plus button in place when the text grows, say from 9 to 10.
    value->setFixedWidth(48);
    value->setAlignment(Qt::AlignCenter);
    QPointer<StepperButton> gm(minus_b), gp(plus_b);
    QPointer<QLabel> gv(value);
    // Capturing by copy takes only the names used inside: the guards, the two functions and text,
    // not the raw widget pointers.
    b.updaters.push_back([=](const WindowSnapshot& snap, AppState& state) {
        QPointer<AppState> s(&state);
        if (gm)
            gm->set_on_click([s, minus] {
                if (s) minus(*s);
            });
        if (gp)
            gp->set_on_click([s, plus] {
                if (s) plus(*s);
            });
        if (gv) gv->setText(text(snap.settings));
    });
    return hrow({minus_b, value, plus_b});
}

}  // namespace korvid
