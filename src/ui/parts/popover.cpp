/*
 * Floats a panel over a window's content and reports left presses made elsewhere in that window.
 * place() sizes, positions and shows the panel; its move, resize, show and hide events then run
 * sync_shadow(), which keeps a separate shadow widget right beneath it. Hiding or deleting the
 * anchor leads to anchor_lost(), which hides the panel and tells its owner. Independently,
 * Backdrop filters the application's mouse presses, drops those inside a panel or on the open
 * popover's toggle, and hands the remaining left presses of its window to a handler.
 */
#include "ui/parts/popover.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "state/app_state.h"
#include "ui/glue/glue.h"
#include "ui/parts/colors.h"

namespace korvid {

namespace {

constexpr const char* kToggleProperty = "korvid_popover_toggle";

// Joins kind and workspace, so kind 2 in workspace "a" gives "2:a" and the same kind in another
// workspace gets a different key.
QString popover_key(const Popover& p) {
    return QString::number(int(p.kind)) + QLatin1Char(':') + QString::fromStdString(p.workspace_id);
}

// Paints the two shadows of a panel; sits just below it and lets presses through.
class PanelShadow : public QWidget {
public:
    // Room around the panel for the widest shadow layer, which grows 4.5 px and sits 10 px down:
    // 4.5 px at the sides and 14.5 px below. A larger blur or offset needs more room here, or the
    // shadow is cut off.
    static constexpr int kSide = 8, kTop = 4, kBottom = 18;
    explicit PanelShadow(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF box = QRectF(rect()).adjusted(kSide, kTop, -kSide, -kBottom);
        // (down, blur, spread): 0 10 15 -3 and 0 4 6 -4, black at alpha 0.1, blur in steps.
        struct Shadow {
            qreal dy, blur, spread;
        };
        for (const Shadow s : {Shadow{10, 15, -3}, Shadow{4, 6, -4}}) {
            const int steps = 5;
            for (int i = steps; i >= 1; --i) {
                // For the first shadow grow runs from 4.5 (i = 5) down to -1.5 (i = 1). The layers
                // overlap, each at alpha 5 of 255, so the shadow is darkest in the middle and
                // fades outwards.
                const qreal grow = s.spread + s.blur * i / (2.0 * steps);
                p.setBrush(QColor(0, 0, 0, int(255 * 0.1 / steps)));
                p.drawRoundedRect(box.translated(0, s.dy).adjusted(-grow, -grow, grow, grow), 8 + grow,
                                  8 + grow);
            }
        }
    }
};

}  // namespace

// ---- PopoverPanel ----

PopoverPanel::PopoverPanel(QWidget* window) : QWidget(window ? window->window() : nullptr) {
    setObjectName(QStringLiteral("popover-panel"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_StyledBackground, false);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(4, 4, 4, 4);
    column_->setSpacing(0);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    shadow_ = new PanelShadow(parentWidget());
    shadow_->hide();
    // An explicit hide keeps the panel from appearing together with its parent when the window is
    // first shown.
    hide();
}

PopoverPanel::~PopoverPanel() {
    disconnect(anchor_gone_);
    if (anchor_) anchor_->removeEventFilter(this);
    // The shadow is a sibling, not a child, so it would outlive the panel. If the window has
    // already deleted it, the QPointer is null and this does nothing.
    delete shadow_;
}

void PopoverPanel::watch_anchor(QWidget* anchor) {
    if (anchor == anchor_) return;
    // The old anchor must be let go first, or its later hiding or deletion would close a panel
    // that now belongs to another anchor.
    disconnect(anchor_gone_);
    if (anchor_) anchor_->removeEventFilter(this);
    anchor_ = anchor;
    if (!anchor) return;
    anchor->installEventFilter(this);
    anchor_gone_ = connect(anchor, &QObject::destroyed, this, [this] { anchor_lost(); });
}

bool PopoverPanel::eventFilter(QObject* watched, QEvent* e) {
    // The anchor also hears the hiding of any of its parents (the sidebar going away).
    if (watched == anchor_ && e->type() == QEvent::Hide && !e->spontaneous()) anchor_lost();
    return false;
}

void PopoverPanel::anchor_lost() {
    // The handler runs only if the panel was visible, so an anchor that is hidden and later
    // deleted reports its loss once.
    const bool was_shown = isVisible();
    hide();
    if (!was_shown) return;
    if (auto fn = on_anchor_lost_) fn();  // a copy: the owner may replace it or delete the panel
}

void PopoverPanel::set_theme(const Theme& theme) {
    background_ = mix_colors(theme.background, theme.text, 0.07f);
    border_ = theme.border_strong;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, qcolor(theme.text));
    pal.setColor(QPalette::Text, qcolor(theme.text));
    setPalette(pal);
    update();
}

void PopoverPanel::place(QWidget* anchor, QPoint offset, int width) {
    QWidget* top = parentWidget();
    if (!top) return;
    if (width > 0) setFixedWidth(width);
    // The size must be settled before the clamping below, which uses the panel's width and height.
    adjustSize();
    watch_anchor(anchor);
    QPoint at = offset;
    // mapTo() needs the anchor to lie inside the panel's own window. Without an anchor the offset
    // counts from the window's corner.
    if (anchor) at += anchor->mapTo(top, QPoint(0, 0));
    // In an 800 px window a 200 px panel asked for x = 700 lands at 600. The inner max keeps the
    // upper bound from going below 0 when the panel is larger than the window; it then starts at
    // 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, top->width() - this->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, top->height() - height())));
    move(at);
    show();
    sync_shadow();
    raise();
}

void PopoverPanel::sync_shadow() {
    if (!shadow_) return;
    shadow_->setGeometry(geometry().adjusted(-PanelShadow::kSide, -PanelShadow::kTop, PanelShadow::kSide,
                                             PanelShadow::kBottom));
    shadow_->setVisible(isVisible());
    // The order matters: the shadow goes above the content first, then the panel above the shadow.
    shadow_->raise();
    raise();
}

bool PopoverPanel::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide: {
            // The base class handles the event first; the shadow then copies the panel's new
            // geometry and visibility.
            const bool r = QWidget::event(e);
            sync_shadow();
            return r;
        }
        default:
            return QWidget::event(e);
    }
}

void PopoverPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(qcolor(border_), 1));
    p.setBrush(qcolor(background_));
    // The half pixel inset centres the 1 px pen on whole pixels, so the border stays sharp and
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// The panel blocks the mouse: presses between its rows go nowhere else.
void PopoverPanel::mousePressEvent(QMouseEvent* e) {
    e->accept();
}
void PopoverPanel::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
}
void PopoverPanel::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
}

PopoverPanel* popover_panel(const Theme& theme, QWidget* window) {
    auto* p = new PopoverPanel(window);
    p->set_theme(theme);
    return p;
}

// ---- Backdrop ----

Backdrop::Backdrop(QWidget* window, std::function<void(QWidget*)> on_press,
                   std::function<bool(QWidget*)> exempt)
    : QObject(window ? window->window() : nullptr),
      window_(window ? window->window() : nullptr),
      on_press_(std::move(on_press)),
      exempt_(std::move(exempt)) {
    // The filter sits on the application because a press is delivered to the widget under the
    // pointer, not to the window.
    qApp->installEventFilter(this);
}

Backdrop::~Backdrop() {
    qApp->removeEventFilter(this);
}

bool Backdrop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    if (event->type() == QEvent::MouseButtonDblClick) return false;  // the second press of a double click
    auto* w = qobject_cast<QWidget*>(watched);
    // Menus and dialogs are windows of their own, so presses in them do not count.
    if (!w || !window_ || w->window() != window_) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    // A press travels up the parents as copies with the same time and place: act once.
    if (seen_any_ && me->timestamp() == last_timestamp_ && me->globalPosition() == last_global_) return false;
    // Remembered before the checks below, so that a press they let off stays let off. A toggle's
    // press can be passed on to its parent, which is not exempt and would otherwise run the
    // handler. The flag keeps the initial zero values from matching a real first press.
    seen_any_ = true;
    last_timestamp_ = me->timestamp();
    last_global_ = me->globalPosition();
    if (me->button() != Qt::LeftButton) return false;
    if (inside_popover_panel(w)) return false;
    if (exempt_ && exempt_(w)) return false;
    QPointer<Backdrop> alive(this);
    if (on_press_) on_press_(w);
    return false;  // never consumed: the widget under the pointer gets the press too
}

Backdrop* backdrop(AppState& state, QWidget* window) {
    // The backdrop belongs to the window and may outlive the state, so both callbacks check the
    // handle.
    QPointer<AppState> handle(&state);
    return new Backdrop(
        window,
        [handle](QWidget*) {
            if (handle) on_backdrop_mouse_down(*handle);
        },
        [handle](QWidget* pressed) {
            return handle && handle->popover && is_popover_toggle(pressed, *handle->popover);
        });
}

void mark_popover_toggle(QWidget* control, const Popover& popover) {
    control->setProperty(kToggleProperty, popover_key(popover));
}

bool is_popover_toggle(const QWidget* w, const Popover& popover) {
    const QString key = popover_key(popover);
    // Walks up the parents so that a press on a child of the control, such as its icon, counts
    // too. A widget without the property yields an empty string, which matches no key because
    // every key contains a colon.
    for (auto* p = w; p; p = p->parentWidget())
        if (p->property(kToggleProperty).toString() == key) return true;
    return false;
}

bool inside_popover_panel(const QWidget* w) {
    for (auto* p = w; p; p = p->parentWidget())
        if (qobject_cast<const PopoverPanel*>(p)) return true;
    return false;
}

}  // namespace korvid
