/*
 * Runs callbacks on a timer the task owns, and cancels either that timer or work that watches a
 * shared token. every() builds on after() and only turns off the single-shot mode.
 */
#include "core/task.h"

namespace korvid {

void Task::cancel() {
    // The flag is set before the token is dropped, so other holders still see the cancellation.
    if (token_) token_->store(true);
    token_.reset();
    if (timer_) {
        timer_->stop();
        timer_.reset();
    }
}

bool Task::active() const {
    if (timer_) return timer_->isActive();
    return token_ && !token_->load();
}

Task Task::after(int ms, QObject* context, std::function<void()> fn) {
    Task t;
    t.timer_ = std::make_unique<QTimer>();
    t.timer_->setSingleShot(true);
    t.timer_->setInterval(ms);
    QObject::connect(t.timer_.get(), &QTimer::timeout, context, std::move(fn));
    t.timer_->start();
    return t;
}

Task Task::every(int ms, QObject* context, std::function<void()> fn) {
    Task t = after(ms, context, std::move(fn));
    t.timer_->setSingleShot(false);
    return t;
}

void Task::set_interval(int ms) {
    if (!timer_) return;
    // QTimer::setInterval restarts a running timer; keep the wait under way by
    // applying the new period from the next timeout on.
    if (!timer_->isActive()) {
        timer_->setInterval(ms);
        return;
    }
    // The one-time connection removes itself at the next timeout, which also breaks the cycle of
    // `conn` holding its own lambda.
    QTimer* timer = timer_.get();
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = QObject::connect(timer, &QTimer::timeout, timer, [timer, ms, conn] {
        QObject::disconnect(*conn);
        timer->setInterval(ms);
    });
}

}  // namespace korvid
