#pragma once
// Dragging inside a window. Qt's own drag and drop (QDrag::exec) runs a nested
// loop and returns at once on the offscreen platform, so drags between widgets of
// one window go through this controller instead:
//   press on a drag source, move past the start distance -> the drag starts: the
//   source's payload is taken and its preview (a ghost) follows the pointer;
//   moves over a widget with a drag-move handler for the payload's type call it;
//   release over a widget with a drop handler for that type calls it; a release
//   anywhere else, Escape, or the window losing the pointer grab cancels.
// Payloads are typed: a target only sees drags whose payload has its type. A
// target under a drag of its type reports drag_over() (for its drag-over look).
// While a drag runs, the source sees no moves and no release, so its click does
// not fire.

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <string>
#include <typeinfo>

#include "core/color.h"

namespace korvid {

// What a pane header carries when its title is dragged.
struct PaneDrag {
    std::string pane_id;
    QString title;  // as the header shows it
    Hsla color;     // the pane's colour, Theme.accent without one
};

// The preview of a dragged pane: the name on a chip of the pane's colour (alpha x 0.92),
// 12 px semibold near-black text, padding 4 px / 12 px, radius 6 px.
class DragGhost : public QWidget {
    Q_OBJECT
public:
    DragGhost(QString name, Hsla color, QWidget* parent = nullptr);
    const QString& name() const { return name_; }
    const Hsla& color() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    Hsla color_;
};

// The empty preview (a divider drag): nothing follows the pointer.
class NoGhost : public QWidget {
    Q_OBJECT
public:
    explicit NoGhost(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {0, 0}; }
};

DragGhost* new_drag_ghost(const PaneDrag& drag);
NoGhost* new_no_ghost();

namespace drag_detail {
using PayloadFn = std::function<std::any()>;
using GhostFn = std::function<QWidget*(const std::any&)>;
using DropFn = std::function<bool(const std::any&)>;                              // false: not my type
using MoveFn = std::function<bool(const std::any&, QPointF pos, QRectF bounds)>;  // false: not my type
void set_source(QWidget* source, PayloadFn payload, GhostFn ghost);
void set_drop(QWidget* target, const std::type_info& type, DropFn fn);
void set_move(QWidget* target, MoveFn fn);
}  // namespace drag_detail

// Makes the widget a drag source. payload() is called when the drag starts; ghost() makes
// the preview from the payload (a DragGhost, a NoGhost, ...). Replaces an earlier source.
template <class T>
void set_drag_source(QWidget* source, std::function<T()> payload, std::function<QWidget*(const T&)> ghost) {
    drag_detail::set_source(
        source, [payload = std::move(payload)]() -> std::any { return payload(); },
        [ghost = std::move(ghost)](const std::any& a) -> QWidget* { return ghost(*std::any_cast<T>(&a)); });
}

// Called when a drag of type T is released over the widget (or a child without its own
// handler). Replaces an earlier drop handler of the widget.
template <class T>
void set_drop_handler(QWidget* target, std::function<void(const T&)> on_drop) {
    drag_detail::set_drop(target, typeid(T), [fn = std::move(on_drop)](const std::any& a) {
        const T* v = std::any_cast<T>(&a);
        if (!v) return false;
        fn(*v);
        return true;
    });
}

// Called at every pointer move over the widget while a drag of type T runs, with the
// position in the widget and the widget's bounds (its rect).
template <class T>
void set_drag_move_handler(QWidget* target, std::function<void(const T&, QPointF, QRectF)> on_move) {
    drag_detail::set_move(target, [fn = std::move(on_move)](const std::any& a, QPointF pos, QRectF bounds) {
        const T* v = std::any_cast<T>(&a);
        if (!v) return false;
        fn(*v, pos, bounds);
        return true;
    });
}

// Removes the widget's source, drop and move handlers.
void clear_drag_handlers(QWidget* w);

// Whether a drag of a type the widget accepts is over it now.
bool drag_over(const QWidget* w);
// Whether a drag is running, its preview, and (tests) a cancel.
bool drag_in_progress();
QWidget* drag_ghost();
void cancel_drag();

}  // namespace korvid
