/*
 * Hover groups are stored as a dynamic property on the widget, and whether one is hovered is asked
 * of Qt at the moment of the call. One shared event filter schedules a repaint when the pointer
 * enters or leaves a watched widget. A child finds its group by climbing the parent chain, so it
 * needs no filter of its own.
 */
#include "ui/parts/hover.h"

#include <QEvent>

namespace korvid {

namespace {

constexpr const char* kGroupProperty = "korvid_hover_group";

class HoverRepainter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Enter:
            case QEvent::Leave:
            case QEvent::HoverEnter:
            case QEvent::HoverLeave:
                if (auto* w = qobject_cast<QWidget*>(watched)) w->update();
                break;
            default:
                break;
        }
        return false;
    }
};

HoverRepainter* repainter() {
    static auto* r = new HoverRepainter;  // lives for the program
    return r;
}

}  // namespace

void repaint_on_hover(QWidget* widget) {
    // Removed first, so a repeated call still leaves a single filter on the widget.
    widget->removeEventFilter(repainter());
    widget->installEventFilter(repainter());
}

void set_hover_group(QWidget* widget, std::string_view group) {
    widget->setProperty(kGroupProperty, QString::fromUtf8(group.data(), qsizetype(group.size())));
    repaint_on_hover(widget);
}

QWidget* hover_group_owner(const QWidget* w, std::string_view group) {
    const QString name = QString::fromUtf8(group.data(), qsizetype(group.size()));
    // The climb starts at w itself, so a widget can carry the group it asks about.
    for (auto* p = const_cast<QWidget*>(w); p; p = p->parentWidget())
        if (p->property(kGroupProperty).toString() == name) return p;
    return nullptr;
}

bool hovered(const QWidget* w) {
    // Null counts as not hovered; group_hovered() relies on this when no widget carries the group.
    return w && w->isVisible() && w->underMouse();
}

bool group_hovered(const QWidget* w, std::string_view group) {
    return hovered(hover_group_owner(w, group));
}

}  // namespace korvid
