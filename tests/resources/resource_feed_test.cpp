// The feed: history bound, sampling timing and its end when the feed is gone.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <memory>

#include "common/test_util.h"
#include "fixture_tree.h"
#include "resources/process_refresh.h"
#include "resources/resource_feed.h"

using korvid::ResourceFeed;
using korvid::ResourceSample;
using korvid::SharedSampler;
using korvid::testing::FixtureTree;
using korvid::testing::wait_until;

namespace {

std::shared_ptr<SharedSampler> fixture_sampler(const FixtureTree& t) {
    return std::make_shared<SharedSampler>(t.roots());
}

}  // namespace

TEST(ResourceFeed, HistoryKeepsTheLatestNinety) {
    FixtureTree t;
    ResourceFeed feed(1'000'000, fixture_sampler(t));
    ASSERT_TRUE(wait_until([&] { return feed.history().size() == 1; }));  // the sample taken at once
    feed.set_feed_interval(1234);
    for (int i = 1; i <= 91; ++i) {
        ResourceSample s;
        s.cores = unsigned(i);
        EXPECT_EQ(feed.push_resource_sample(s), 1234u);
    }
    ASSERT_EQ(feed.history().size(), 90u);
    EXPECT_EQ(feed.history().front().cores, 2u);
    EXPECT_EQ(feed.history().back().cores, 91u);
    EXPECT_EQ(feed.latest()->cores, 91u);
}

TEST(ResourceFeed, NotifiesObserversOncePerSample) {
    FixtureTree t;
    ResourceFeed feed(1'000'000, fixture_sampler(t));
    int changes = 0;
    QObject::connect(&feed, &ResourceFeed::changed, [&] { ++changes; });
    ASSERT_TRUE(wait_until([&] { return changes == 1; }));
    EXPECT_EQ(feed.history().size(), 1u);
}

TEST(ResourceFeed, IntervalChangeAppliesAfterTheRunningWait) {
    FixtureTree t;
    constexpr uint32_t kLong = 1500, kShort = 30;
    ResourceFeed feed(kLong, fixture_sampler(t));
    QElapsedTimer clock;
    std::vector<qint64> at;  // when each sample arrived
    QObject::connect(&feed, &ResourceFeed::changed, [&] { at.push_back(clock.elapsed()); });
    clock.start();
    ASSERT_TRUE(wait_until([&] { return at.size() == 1; }));
    feed.set_feed_interval(kShort);
    ASSERT_TRUE(wait_until([&] { return at.size() >= 4; }, 20000));
    // The wait that was running when the interval changed keeps its length (Qt's
    // coarse timers may fire up to 5% early) ...
    EXPECT_GE(at[1] - at[0], qint64(kLong) * 9 / 10);
    // ... and later waits use the new one (far below the old interval even on a slow machine).
    EXPECT_LT(at[3] - at[1], qint64(kLong));
    EXPECT_EQ(feed.history().size(), at.size());
}

TEST(ResourceFeed, SamplingEndsWithTheFeed) {
    FixtureTree t;
    auto sampler = fixture_sampler(t);
    auto feed = std::make_unique<ResourceFeed>(10, sampler);
    ASSERT_TRUE(wait_until([&] { return feed->history().size() >= 3; }));
    // Hold the sampler so that a job is under way when the feed goes.
    std::unique_lock lock(sampler->mutex);
    feed.reset();
    lock.unlock();
    // The job that was waiting finishes and lets go of the sampler; nothing else runs.
    EXPECT_TRUE(wait_until([&] { return sampler.use_count() == 1; }));
    korvid::testing::spin(100);
    EXPECT_EQ(sampler.use_count(), 1);
}

TEST(ProcessRefresh, FirstListAtOnceThenEveryPeriodUntilDropped) {
    FixtureTree t;
    t.write_proc_stat(0, 0, 1000, 1);
    t.write("proc/meminfo", "MemTotal: 1 kB\n");
    t.write_process(5, "five", 0, 0, 1, 1);
    auto sampler = fixture_sampler(t);
    QObject view;
    std::vector<std::vector<korvid::ProcessSample>> lists;
    auto refresh = korvid::run_process_refresh(
        &view, sampler, [&](auto list) { lists.push_back(std::move(list)); }, 20);
    ASSERT_TRUE(wait_until([&] { return lists.size() == 1; }));
    ASSERT_EQ(lists[0].size(), 1u);
    EXPECT_EQ(lists[0][0].name, "five");
    t.write_process(6, "six", 0, 0, 1, 1);
    ASSERT_TRUE(wait_until([&] { return lists.size() >= 3; }));
    EXPECT_EQ(lists.back().size(), 2u);
    refresh.reset();
    const size_t seen = lists.size();
    EXPECT_TRUE(wait_until([&] { return sampler.use_count() == 1; }));
    korvid::testing::spin(100);
    EXPECT_EQ(lists.size(), seen);
}

TEST(ProcessRefresh, EndsQuietlyWhenTheViewIsGone) {
    FixtureTree t;
    auto sampler = fixture_sampler(t);
    auto view = std::make_unique<QObject>();
    int applied = 0;
    std::unique_lock lock(sampler->mutex);  // the first job waits for the sampler
    auto refresh = korvid::run_process_refresh(
        view.get(), sampler, [&](auto) { ++applied; }, 10);
    view.reset();
    lock.unlock();
    // Held now by the test and the loop only: the job that was waiting has finished.
    EXPECT_TRUE(wait_until([&] { return sampler.use_count() == 2; }));
    korvid::testing::spin(100);
    EXPECT_EQ(applied, 0);
    refresh.reset();
    EXPECT_EQ(sampler.use_count(), 1);
}
