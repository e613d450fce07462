/*
 * Gathers render requests into one queued call and, after a render pass, removes the child widgets
 * that the pass did not take. RenderedView ties its scheduler to theme changes and watched
 * entities.
 */
#include "ui/parts/render.h"

#include <QMetaObject>

#include "theme/global_theme.h"

namespace korvid {

RenderScheduler::RenderScheduler(QObject* owner, std::function<void()> render)
    : QObject(owner), render_(std::move(render)) {}

void RenderScheduler::request() {
    if (pending_) return;
    pending_ = true;
    // Queued, so it runs from the event loop after the current handler. With this object as
    // context, the call is dropped if the scheduler is deleted first.
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
}

void RenderScheduler::flush() {
    if (!pending_) return;
    // Cleared before rendering, so a request made during render_() queues another pass. After a
    // direct flush(), the call still queued finds nothing pending and returns.
    pending_ = false;
    render_();
}

void KeptWidgets::begin() {
    for (auto& e : widgets_) e.used = false;
}

void KeptWidgets::end() {
    for (auto it = widgets_.begin(); it != widgets_.end();) {
        // The widget was deleted elsewhere; only its entry is left.
        if (!it->widget) {
            it = widgets_.erase(it);
        } else if (!it->used) {
            it->widget->hide();
            // Deletion waits for the event loop, so the widget leaves its parent now and no longer
            // counts among its children.
            it->widget->setParent(nullptr);
            it->widget->deleteLater();
            it = widgets_.erase(it);
        } else {
            ++it;
        }
    }
}

void KeptWidgets::clear() {
    for (auto& e : widgets_)
        if (e.widget) e.widget->deleteLater();
    widgets_.clear();
}

RenderedView::RenderedView(QWidget* parent)
    : QWidget(parent), scheduler_(new RenderScheduler(this, [this] {
          ++render_count_;
          render();
      })) {
    theme_watch_ = observe_theme(this, [this] { request_render(); });
}

RenderedView::~RenderedView() = default;

void RenderedView::watch(Entity* entity) {
    watches_.push_back(observe(entity, &Entity::changed, this, [this] { request_render(); }));
}

}  // namespace korvid
