/*
 * Runs drags between the widgets of one window with plain mouse events, without QDrag. Widgets
 * register handlers in a single DragController, which watches each source through an event filter:
 * a left press arms it, enough movement starts the drag, and a release offers the payload to the
 * widgets under the pointer, innermost first. While a drag runs, the controller filters the whole
 * application's events too. There is one drag at a time; its state sits in the controller and
 * finish() clears it.
 */
#include "ui/parts/drag.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ui/parts/colors.h"

namespace korvid {

// ---- previews ----

DragGhost::DragGhost(QString name, Hsla color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), color_(color) {
    setObjectName(QStringLiteral("drag-ghost"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    // No layout sizes the ghost, so it takes its own hint, whose extra 24 and 8 match the insets
    // in paintEvent().
    resize(sizeHint());
}

QSize DragGhost::sizeHint() const {
    QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(name_))) + 24, int(std::ceil(fm.height())) + 8};
}

void DragGhost::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(qcolor(with_alpha_factor(color_, 0.92f)));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    p.setPen(qcolor(Hsla{0, 0, 0.05f, 1}));
    p.drawText(rect().adjusted(12, 4, -12, -4), Qt::AlignCenter, name_);
}

NoGhost::NoGhost(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("no-ghost"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // With no area, it lets a drag run with nothing drawn beside the pointer.
    resize(0, 0);
}

DragGhost* new_drag_ghost(const PaneDrag& drag) {
    return new DragGhost(drag.title, drag.color);
}
NoGhost* new_no_ghost() {
    return new NoGhost;
}

// ---- controller ----

namespace {

using namespace drag_detail;

// What one widget does in drags; an empty function means that it takes no part in that role. A
// payload function makes it a source. The type is kept as a pointer because type_info objects live
// as long as the program.
struct Handlers {
    PayloadFn payload;
    GhostFn ghost;
    DropFn drop;
    const std::type_info* drop_type = nullptr;
    MoveFn move;
};

class DragController : public QObject {
public:
    // The keys are raw pointers, so an entry must go when its widget does; watch() sees to that.
    QHash<QWidget*, Handlers> handlers;

    void watch(QWidget* w) {
        if (handlers.contains(w)) return;
        handlers.insert(w, {});
        // The widget is already being destroyed here, so w serves only as a key. A QPointer to it
        // may read null by now, which is why an empty source_ counts as the source having gone.
        connect(w, &QObject::destroyed, this, [this, w] {
            handlers.remove(w);
            if (over_ == w) over_ = nullptr;
            // The source went away mid-drag (its pane closed): the drag ends with it, else
            // the ghost would stay frozen and no later drag could start.
            if ((active_ || armed_) && (!source_ || source_ == w)) finish();
        });
    }

    // During a drag this sees the events of every object in the application, otherwise only those
    // of the sources. Returning true keeps the event from its receiver.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && active_ && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        // Any left release ends a running drag, wherever Qt delivers it (the source may be
        // hidden, or no longer the widget under the pointer's grab).
        if (e->type() == QEvent::MouseButtonRelease && active_ &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            drop(static_cast<QMouseEvent*>(e)->globalPosition());
            return true;  // no click after a drag
        }
        auto* w = qobject_cast<QWidget*>(watched);
        // The contains() test comes first because operator[] would insert an entry for a widget
        // that has none.
        if (!w || !handlers.contains(w) || !handlers[w].payload) return false;
        switch (e->type()) {
            case QEvent::MouseButtonPress: {
                auto* me = static_cast<QMouseEvent*>(e);
                // The press only arms the controller and still reaches the source, so a plain
                // click keeps working.
                if (me->button() == Qt::LeftButton && !active_) {
                    source_ = w;
                    press_global_ = me->globalPosition();
                    armed_ = true;
                }
                return false;
            }
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(e);
                if (source_ != w) return false;
                // The distance is the sum of both axes. With a start distance of 10, a move of 6
                // across and 5 down starts the drag, while 6 and 3 does not. The move that starts
                // it also goes on to moved(), which places the ghost at once.
                if (armed_ && !active_ && (me->buttons() & Qt::LeftButton) &&
                    (me->globalPosition() - press_global_).manhattanLength() >=
                        QApplication::startDragDistance())
                    start(w);
                if (!active_) return false;
                moved(me->globalPosition());
                return true;
            }
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(e);
                if (source_ != w || me->button() != Qt::LeftButton) return false;
                // Letting go before the drag began only disarms, and the release passes on as part
                // of a click.
                armed_ = false;
                if (!active_) {
                    source_ = nullptr;
                    return false;
                }
                drop(me->globalPosition());
                return true;  // no click on the source after a drag
            }
            default:
                return false;
        }
    }

    void start(QWidget* source) {
        armed_ = false;
        active_ = true;
        // Asked for once per drag; the ghost, the move handlers and the drop all get this same
        // value.
        payload_ = handlers[source].payload();
        QWidget* top = source->window();
        ghost_ = handlers[source].ghost ? handlers[source].ghost(payload_) : nullptr;
        if (ghost_) {
            // As a child of the window, the ghost moves in window coordinates and is clipped to
            // the window. setParent() hides a widget, so show() has to come after it.
            ghost_->setParent(top);
            // childAt() skips widgets with this attribute, so the ghost cannot hide the target
            // beneath it.
            ghost_->setAttribute(Qt::WA_TransparentForMouseEvents);
            ghost_->adjustSize();
            ghost_->show();
            ghost_->raise();
        }
        qApp->installEventFilter(this);  // Escape cancels
    }

    void set_over(QWidget* w) {
        if (over_ == w) return;
        QPointer<QWidget> old = over_;
        over_ = w;
        // drag_over() now answers differently for the old and the new target, so both repaint.
        if (old) old->update();
        if (w) w->update();
    }

    void moved(QPointF global) {
        if (ghost_ && source_) {
            QWidget* top = source_->window();
            ghost_->move(top->mapFromGlobal(global.toPoint()) + QPoint(12, 8));
            ghost_->raise();
        }
        // Drag-move handlers: the innermost widget under the pointer with one for this type.
        QWidget* top = source_ ? source_->window() : nullptr;
        QWidget* under = top ? top->childAt(top->mapFromGlobal(global.toPoint())) : nullptr;
        for (QWidget* w = under; w; w = w->parentWidget()) {
            auto it = handlers.find(w);
            if (it == handlers.end() || !it->move) continue;
            // The handler may delete w. Then its parent can no longer be asked for, and the walk
            // ends.
            QPointer<QWidget> guard(w);
            const QPointF local = w->mapFromGlobal(global);
            // A handler that returns false leaves the move to the next widget outward.
            if (it->move(payload_, local, QRectF(w->rect()))) break;
            if (!guard) break;
        }
        // Drag-over look: the innermost drop target accepting this type.
        QWidget* over = nullptr;
        for (QWidget* w = under; w; w = w->parentWidget()) {
            auto it = handlers.find(w);
            if (it != handlers.end() && it->drop && accepts(*it)) {
                over = w;
                break;
            }
        }
        set_over(over);
    }

    // Whether the drop handler takes this payload type, without dropping.
    bool accepts(const Handlers& h) const { return h.drop_type && *h.drop_type == payload_.type(); }

    void drop(QPointF global) {
        // The payload and the widget under the pointer are taken before finish(), which clears
        // payload_ and source_. finish() in turn comes before the handlers, so they run with no
        // drag in progress and the ghost hidden.
        const std::any payload = payload_;
        QWidget* top = source_ ? source_->window() : nullptr;
        QWidget* under = top ? top->childAt(top->mapFromGlobal(global.toPoint())) : nullptr;
        finish();
        for (QWidget* w = under; w; w = w->parentWidget()) {
            auto it = handlers.find(w);
            if (it == handlers.end() || !it->drop) continue;
            DropFn fn = it->drop;  // the handler may re-render and replace it
            // The first handler to return true takes the drop. If none does, the drag simply ends.
            if (fn(payload)) return;
        }
    }

    void finish() {
        active_ = false;
        armed_ = false;
        source_ = nullptr;
        set_over(nullptr);
        payload_.reset();
        if (ghost_) {
            // Hidden at once, because deleteLater() waits for the event loop; finish() can run in
            // the middle of event delivery.
            ghost_->hide();
            ghost_->deleteLater();
        }
        ghost_ = nullptr;
        // After a press that was only armed, this filter was never installed, and Qt ignores the
        // removal.
        qApp->removeEventFilter(this);
    }

    void cancel() {
        if (active_ || armed_) finish();
    }

    bool active_ = false;
    bool armed_ = false;
    // These three turn null by themselves if their widget is deleted during a drag.
    QPointer<QWidget> source_;
    QPointer<QWidget> over_;
    QPointer<QWidget> ghost_;
    QPointF press_global_;
    std::any payload_;
};

DragController& controller() {
    static auto* c = new DragController;  // lives for the program
    return *c;
}

}  // namespace

namespace drag_detail {

void set_source(QWidget* source, PayloadFn payload, GhostFn ghost) {
    auto& c = controller();
    c.watch(source);
    c.handlers[source].payload = std::move(payload);
    c.handlers[source].ghost = std::move(ghost);
    // Registering a source again leaves the filter on it once, as the latest one installed, which
    // Qt runs first.
    source->removeEventFilter(&c);
    source->installEventFilter(&c);
}

// A target needs no event filter: the controller finds it by walking up from the widget under the
// pointer.
void set_drop(QWidget* target, const std::type_info& type, DropFn fn) {
    auto& c = controller();
    c.watch(target);
    c.handlers[target].drop = std::move(fn);
    c.handlers[target].drop_type = &type;
}

void set_move(QWidget* target, MoveFn fn) {
    auto& c = controller();
    c.watch(target);
    c.handlers[target].move = std::move(fn);
}

}  // namespace drag_detail

void clear_drag_handlers(QWidget* w) {
    auto& c = controller();
    // Ends all roles of w at once, as source, drop target and move target.
    c.handlers.remove(w);
    w->removeEventFilter(&c);
}

bool drag_over(const QWidget* w) {
    // Without the test for null, a null w would equal an empty over_ and count as hovered while
    // the drag is over no target.
    return w && controller().active_ && controller().over_ == w;
}
bool drag_in_progress() {
    return controller().active_;
}
QWidget* drag_ghost() {
    // Null when no drag runs, and also during a drag whose source gave no ghost.
    return controller().ghost_.data();
}
void cancel_drag() {
    controller().cancel();
}

}  // namespace korvid
