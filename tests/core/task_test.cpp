/*
 * Checks that a callback stays silent once its Task is replaced or dropped, or once the owner of a
 * background job is gone. Timer callbacks and job results arrive through the event loop of the
 * test's thread, so the tests turn it and then spin on to catch late ones. Semaphores hold jobs at
 * a known point where the order matters.
 */
#include "core/task.h"
#include "common/test_util.h"

#include <gtest/gtest.h>
#include <QSemaphore>
#include <memory>

using korvid::Task;
using korvid::run_in_background;
using korvid::testing::spin;
using korvid::testing::wait_until;

TEST(Task, ReplacedTimerNeverFires) {
    QObject ctx;
    int first = 0, second = 0;
    Task t = Task::after(10, &ctx, [&] { ++first; });
    t = Task::after(10, &ctx, [&] { ++second; });
    ASSERT_TRUE(wait_until([&] { return second == 1; }));
    spin(30);
    EXPECT_EQ(first, 0);
}

TEST(Task, DroppedTimerNeverFires) {
    QObject ctx;
    int fired = 0;
    { Task t = Task::after(5, &ctx, [&] { ++fired; }); }
    spin(40);
    EXPECT_EQ(fired, 0);
}

TEST(Task, RepeatingTimerFollowsNewIntervalAfterTheRunningWait) {
    QObject ctx;
    int ticks = 0;
    Task t = Task::every(20, &ctx, [&] { ++ticks; });
    t.set_interval(1000);
    ASSERT_TRUE(wait_until([&] { return ticks == 1; }, 500));  // the running 20 ms wait completes
    // At the old interval of 20 ms, about seven more ticks would fall into this time.
    spin(150);
    EXPECT_EQ(ticks, 1);  // the next one waits the new second
}

TEST(Task, ReplacedBackgroundJobNeverAppliesItsResult) {
    QObject owner;
    QSemaphore release;
    std::vector<int> applied;
    // Blocks until released, so this job cannot have finished when it is replaced.
    Task t = run_in_background(&owner, [&] { release.acquire(); return 1; },
                               [&](int v) { applied.push_back(v); });
    t = run_in_background(&owner, [] { return 2; }, [&](int v) { applied.push_back(v); });
    // Comes before the wait, so the first job cannot hold up the second even if both need the same
    // thread.
    release.release();
    ASSERT_TRUE(wait_until([&] { return !applied.empty(); }));
    spin(50);
    EXPECT_EQ(applied, std::vector<int>{2});
}

TEST(Task, JobWhoseOwnerDiedNeverRunsItsCallback) {
    auto owner = std::make_unique<QObject>();
    QSemaphore started, release;
    bool applied = false;
    bool job_done = false;
    Task t = run_in_background(owner.get(), [&] {
        started.release();
        release.acquire();
        job_done = true;
        return 5;
    }, [&](int) { applied = true; });
    // The job must be running before its owner dies, so that the test covers a result that arrives
    // too late.
    started.acquire();
    owner.reset();
    release.release();
    ASSERT_TRUE(wait_until([&] { return job_done; }));
    spin(50);
    EXPECT_FALSE(applied);
}

TEST(Task, JobAppliesOnTheOwnersThread) {
    QObject owner;
    Qt::HANDLE applied_on = nullptr;
    // The job's own thread id is ignored; the callback records the thread it runs on itself.
    Task t = run_in_background(&owner, [] { return QThread::currentThreadId(); },
                               [&](Qt::HANDLE) { applied_on = QThread::currentThreadId(); });
    ASSERT_TRUE(wait_until([&] { return applied_on != nullptr; }));
    EXPECT_EQ(applied_on, QThread::currentThreadId());
}
