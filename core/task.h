#pragma once
// Tasks stored in fields. A Task owns a piece of pending work (a timer or a
// background job); replacing or dropping it cancels the work, so a callback of
// an old task never runs once a newer one has taken its place.
//
// run_in_background() runs a blocking job on the global thread pool and applies
// its result on the UI thread, but only while both the task handle and the
// context object (which lives on the UI thread) still live.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QCoreApplication>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace korvid {

class Task {
public:
    Task() = default;
    Task(Task&& o) noexcept : token_(std::move(o.token_)), timer_(std::move(o.timer_)) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            cancel();
            token_ = std::move(o.token_);
            timer_ = std::move(o.timer_);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { cancel(); }

    void cancel();
    // True while the task has work that may still run its callback.
    bool active() const;

    // Runs fn once after ms milliseconds, on context's thread, unless cancelled first.
    static Task after(int ms, QObject* context, std::function<void()> fn);
    // Runs fn every ms milliseconds until cancelled or context dies.
    static Task every(int ms, QObject* context, std::function<void()> fn);
    // Changes the period of a repeating task without restarting the wait under way.
    void set_interval(int ms);

    // Internal: a token shared with a background job; set when the task is cancelled.
    using Token = std::shared_ptr<std::atomic<bool>>;
    static Task from_token(Token token) {
        Task t;
        t.token_ = std::move(token);
        return t;
    }

private:
    Token token_;
    std::unique_ptr<QTimer> timer_;
};

// Runs job() on the thread pool; apply(result) runs on the UI thread afterwards
// unless the returned Task was cancelled or dropped, or context was destroyed.
// (The result is posted to the application object rather than through a QFuture
// continuation bound to context: Qt 6.4 asserts when that context dies first.)
template <class Job, class Apply>
Task run_in_background(QObject* context, Job job, Apply apply) {
    auto token = std::make_shared<std::atomic<bool>>(false);
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start(
        [token, guard, job = std::move(job), apply = std::move(apply)]() mutable {
            using R = std::invoke_result_t<Job>;
            if (token->load()) return;
            if constexpr (std::is_void_v<R>) {
                job();
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [token, guard, apply = std::move(apply)]() mutable {
                        if (guard && !token->load()) apply();
                    },
                    Qt::QueuedConnection);
            } else {
                auto result = std::make_shared<R>(job());
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [token, guard, result, apply = std::move(apply)]() mutable {
                        if (guard && !token->load()) apply(std::move(*result));
                    },
                    Qt::QueuedConnection);
            }
        });
    return Task::from_token(token);
}

}  // namespace korvid
