#pragma once
// Tasks stored in fields. A Task owns a piece of pending work (a timer or a
// background job); replacing or dropping it cancels the work, so a callback of
// an old task never runs once a newer one has taken its place.
//
// run_in_background() runs a blocking job on the global thread pool and applies
// its result on the UI thread, but only while both the task handle and the
// context object still live.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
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

// Runs job() on the thread pool; apply(result) runs on context's thread afterwards
// unless the returned Task was cancelled or dropped, or context was destroyed.
template <class Job, class Apply>
Task run_in_background(QObject* context, Job job, Apply apply) {
    auto token = std::make_shared<std::atomic<bool>>(false);
    using R = std::invoke_result_t<Job>;
    QPointer<QObject> guard(context);
    auto future = QtConcurrent::run(std::move(job));
    if constexpr (std::is_void_v<R>) {
        future.then(context, [token, guard, apply = std::move(apply)]() mutable {
            if (!guard || token->load()) return;
            apply();
        });
    } else {
        future.then(context, [token, guard, apply = std::move(apply)](R result) mutable {
            if (!guard || token->load()) return;
            apply(std::move(result));
        });
    }
    return Task::from_token(token);
}

}  // namespace korvid
