// The system object: total CPU use, memory and the processors this process may use.
#include <gtest/gtest.h>

#include <map>

#include "fixture_tree.h"
#include "resources/cpu_count.h"
#include "resources/system_reader.h"

using korvid::SystemReader;
using korvid::testing::FixtureTree;

namespace {

// The cpu0 line is the same on every call, so only the total line can explain a change in the
// result.
void write_cpu_line(FixtureTree& t, const std::string& fields) {
    t.write("proc/stat", "cpu  " + fields + "\ncpu0 1 1 1 1 0 0 0 0 0 0\n");
}

}  // namespace

TEST(SystemReader, CpuPercentIsBusyShareOfTicksSincePreviousRefresh) {
    struct Case {
        const char* what;
        std::string before, after;  // user nice system idle iowait irq softirq steal guest guest_nice
        // The first refresh has nothing to compare with and gives the share since boot; the second
        // covers only the ticks between the two readings.
        float first, second;
    };
    // In "plain", 200 of 1000 ticks are busy at first, 20 %. Then user and system grow by 150 and
    // 50 and idle by 300: 200 of 500, 40 %. In the iowait case 30 busy ticks stand against 50 idle
    // and 70 iowait, 20 %. In the guest case, adding the 50 guest ticks to user again would give
    // 100 of 150 and not 50 %.
    const Case cases[] = {
        {"plain", "100 0 100 800 0 0 0 0 0 0", "250 0 150 1100 0 0 0 0 0 0", 20.0f, 40.0f},
        {"iowait counts as idle", "0 0 0 50 50 0 0 0 0 0", "0 0 30 100 120 0 0 0 0 0", 0.0f, 20.0f},
        {"irq, softirq, steal are busy", "0 0 0 100 0 0 0 0 0 0", "0 0 0 125 0 25 25 25 0 0", 0.0f, 75.0f},
        {"guest is already in user", "0 0 0 100 0 0 0 0 0 0", "50 0 0 150 0 0 0 0 50 0", 0.0f, 50.0f},
        {"all busy", "10 0 0 0 0 0 0 0 0 0", "110 0 0 0 0 0 0 0 0 0", 100.0f, 100.0f},
        {"no tick since: last figure kept", "100 0 100 800 0 0 0 0 0 0", "100 0 100 800 0 0 0 0 0 0", 20.0f,
         20.0f},
        {"counters restarted: since-boot again", "500 0 0 500 0 0 0 0 0 0", "30 0 0 70 0 0 0 0 0 0", 50.0f,
         30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureTree t;
        write_cpu_line(t, c.before);
        // No memory figure is read here, but create() fails without this file.
        t.write("proc/meminfo", "MemTotal: 1 kB\n");
        auto r = SystemReader::create(t.roots());
        ASSERT_TRUE(r);
        r->refresh_cpu();
        EXPECT_FLOAT_EQ(r->cpu_percent(), c.first);
        write_cpu_line(t, c.after);
        r->refresh_cpu();
        EXPECT_FLOAT_EQ(r->cpu_percent(), c.second);
    }
}

TEST(SystemReader, NoTickKeepsTheBaselineSoTheNextFigureSpansBothIntervals) {
    FixtureTree t;
    t.write("proc/meminfo", "MemTotal: 1 kB\n");
    write_cpu_line(t, "0 0 0 100 0 0 0 0 0 0");
    auto r = SystemReader::create(t.roots());
    r->refresh_cpu();
    write_cpu_line(t, "0 0 0 100 0 0 0 0 0 0");
    r->refresh_cpu();
    write_cpu_line(t, "60 0 0 140 0 0 0 0 0 0");
    r->refresh_cpu();
    // Since the first reading 60 busy and 40 idle ticks have passed, so 60 %. A share since boot
    // would be 60 of 200, 30 %.
    EXPECT_FLOAT_EQ(r->cpu_percent(), 60.0f);
}

TEST(SystemReader, MemoryFromMeminfo) {
    struct Case {
        const char* what;
        std::string meminfo;
        // In bytes, while meminfo counts in units of 1024 bytes.
        uint64_t total, available;
    };
    // When MemAvailable is present, MemFree is ignored. Without it the figure is 1000 + 200 + 300
    // = 1500 kB; SwapCached must not be added, although its name ends in "Cached".
    const Case cases[] = {
        {"available", "MemTotal:       16000000 kB\nMemFree:  1000 kB\nMemAvailable:    6000000 kB\n",
         16000000ull * 1024, 6000000ull * 1024},
        {"old kernel: free + buffers + cached",
         "MemTotal: 8000 kB\nMemFree: 1000 kB\nBuffers: 200 kB\nCached: 300 kB\nSwapCached: 999 kB\n",
         8000 * 1024, 1500 * 1024},
        {"key prefixes are not keys", "MemTotalX: 5 kB\nMemTotal: 10 kB\nMemAvailable: 4 kB\n", 10 * 1024,
         4 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureTree t;
        // Needed only because create() also asks for proc/stat.
        t.write_proc_stat(1, 1, 1);
        t.write("proc/meminfo", c.meminfo);
        auto r = SystemReader::create(t.roots());
        ASSERT_TRUE(r);
        r->refresh_memory();
        EXPECT_EQ(r->total_memory(), c.total);
        EXPECT_EQ(r->available_memory(), c.available);
    }
}

TEST(SystemReader, CreateFailsWithoutStatOrMeminfo) {
    FixtureTree t;
    // The files are added one at a time: with neither, and with stat alone, create() must fail.
    EXPECT_FALSE(SystemReader::create(t.roots()));
    t.write_proc_stat(1, 1, 1);
    EXPECT_FALSE(SystemReader::create(t.roots()));
    t.write("proc/meminfo", "MemTotal: 1 kB\n");
    EXPECT_TRUE(SystemReader::create(t.roots()));
}

TEST(AvailableProcessors, AffinityLoweredByCgroupQuota) {
    struct Case {
        const char* what;
        // Path below the fixture root and the text to write there. A file that a case does not
        // list does not exist for it.
        std::map<std::string, std::string> files;
        unsigned expected;
    };
    const std::string status = "proc/self/status";
    const std::string cgroup = "proc/self/cgroup";
    // The list "0-3,6,9-10" is 4 + 1 + 2 = 7 processors. A quota is divided by its period and
    // rounded up: 150000 / 100000 is 1.5, so 2. That quota sits on the parent /a while /a/b is
    // unlimited, so the whole chain of groups has to be read, and the smallest limit wins: 3 from
    // /a/b against 5 from /a. In the cpuacct case the quota files would give 1, but no cpu
    // controller is listed, so the 8 from the affinity stand.
    const Case cases[] = {
        {"affinity only", {{status, "Name:\tx\nCpus_allowed:\tff\nCpus_allowed_list:\t0-7\n"}}, 8},
        {"affinity with gaps", {{status, "Cpus_allowed_list:\t0-3,6,9-10\n"}}, 7},
        {"v2 unlimited",
         {{status, "Cpus_allowed_list:\t0-7\n"},
          {cgroup, "0::/\n"},
          {"sys/fs/cgroup/cpu.max", "max 100000\n"}},
         8},
        {"v2 quota rounds up",
         {{status, "Cpus_allowed_list:\t0-7\n"},
          {cgroup, "0::/a/b\n"},
          {"sys/fs/cgroup/a/b/cpu.max", "max 100000\n"},
          {"sys/fs/cgroup/a/cpu.max", "150000 100000\n"}},
         2},
        {"v2 tightest of the chain",
         {{status, "Cpus_allowed_list:\t0-7\n"},
          {cgroup, "0::/a/b\n"},
          {"sys/fs/cgroup/a/b/cpu.max", "300000 100000\n"},
          {"sys/fs/cgroup/a/cpu.max", "500000 100000\n"}},
         3},
        {"half a processor is one",
         {{status, "Cpus_allowed_list:\t0-7\n"},
          {cgroup, "0::/\n"},
          {"sys/fs/cgroup/cpu.max", "50000 100000\n"}},
         1},
        {"affinity tighter than quota",
         {{status, "Cpus_allowed_list:\t0-1\n"},
          {cgroup, "0::/x\n"},
          {"sys/fs/cgroup/x/cpu.max", "400000 100000\n"}},
         2},
        {"v1 quota",
         {{status, "Cpus_allowed_list:\t0-7\n"},
          {cgroup, "4:memory:/docker/abc\n3:cpu,cpuacct:/docker/abc\n0::/\n"},
          {"sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "300000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"}},
         3},
        {"v1 no quota",
         {{status, "Cpus_allowed_list:\t0-7\n"},
          {cgroup, "1:cpu:/\n"},
          {"sys/fs/cgroup/cpu/cpu.cfs_quota_us", "-1\n"},
          {"sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
         8},
        {"cpuacct alone is not cpu",
         {{status, "Cpus_allowed_list:\t0-7\n"},
          {cgroup, "2:cpuacct:/\n"},
          {"sys/fs/cgroup/cpu/cpu.cfs_quota_us", "100000\n"},
          {"sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
         8},
        {"no affinity: processors of /proc/stat",
         {{"proc/stat", "cpu  1 1 1 1\ncpu0 1 1 1 1\ncpu1 1 1 1 1\ncpu2 1 1 1 1\ncpu3 1 1 1 1\nintr 5\n"}},
         4},
        {"nothing readable", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureTree t;
        // Each case fills a new tree, so no file of an earlier case can affect it.
        for (const auto& [path, text] : c.files) t.write(path, text);
        EXPECT_EQ(korvid::available_processors(t.roots()), c.expected);
    }
}

TEST(AvailableProcessors, LiveSystemHasAtLeastOne) {
    // Called without roots, it reads the live system, so only a lower bound holds on every
    // machine.
    EXPECT_GE(korvid::available_processors(), 1u);
}
