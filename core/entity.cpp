/*
 * Merges repeated notify() calls into one queued changed(); clearing the flag before emitting lets
 * observers notify again.
 */
#include "core/entity.h"

#include <QMetaObject>

namespace korvid {

void Entity::notify() {
    ++revision_;
    if (notify_pending_) return;
    notify_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            notify_pending_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

}  // namespace korvid
