// One resource sample: CPU, memory and the disk and network rates of a fixture machine.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "fixture_tree.h"
#include "resources/cpu_count.h"
#include "resources/sampler.h"

using namespace std::chrono_literals;
using korvid::IoCounter;
using korvid::Sampler;
using korvid::testing::FixtureTree;

// Interfaces are ranked by bytes in plus bytes out, after those whose lower-cased name starts with
// a virtual prefix are dropped.
TEST(PickNetworkInterface, BusiestOrdinaryInterfaceLastOnTies) {
    struct Case {
        const char* what;
        std::vector<IoCounter> interfaces;
        const char* expected;  // nullptr: none chosen
    };
    auto i = [](const char* name, uint64_t in, uint64_t out) { return IoCounter{name, 0, 0, in, out}; };
    // In the first tie 4 + 6 equals 10 + 0, and the later entry wins, so the comparison must
    // accept equal totals. "looper" is dropped although it is busier, because it starts with "lo";
    // the match is on the prefix and not on the whole name.
    const Case cases[] = {
        {"none", {}, nullptr},
        {"busiest wins", {i("eth0", 5, 5), i("wlan0", 100, 0), i("eth1", 10, 10)}, "wlan0"},
        {"tie: the last", {i("eth0", 4, 6), i("wlan0", 10, 0)}, "wlan0"},
        {"tie at zero: the last", {i("eth0", 0, 0), i("enp3s0", 0, 0)}, "enp3s0"},
        {"first is candidate even when idle", {i("lo", 99, 99), i("eth0", 0, 0)}, "eth0"},
        {"lower-cased before matching", {i("eth0", 1, 0), i("Docker0", 500, 500)}, "eth0"},
        {"exact prefix name", {i("lo", 1000, 0)}, nullptr},
        {"prefix anywhere in the name start", {i("looper", 1000, 0), i("en0", 1, 0)}, "en0"},
        {"only virtual",
         {i("lo", 1, 1), i("docker0", 1, 1), i("veth12ab", 1, 1), i("virbr0", 1, 1), i("tun0", 1, 1),
          i("tap0", 1, 1), i("tailscale0", 1, 1), i("bridge0", 1, 1), i("vmnet8", 1, 1), i("utun3", 1, 1),
          i("awdl0", 1, 1), i("llw0", 1, 1), i("ap1", 1, 1), i("gif0", 1, 1), i("stf0", 1, 1),
          i("anpi0", 1, 1), i("vEthernet (WSL)", 1, 1), i("Loopback Pseudo-Interface 1", 1, 1)},
         nullptr},
        {"invalid UTF-8 name is still compared",
         {i("\xff"
            "eth",
            3, 0),
          i("eth0", 2, 0)},
         "\xff"
         "eth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const IoCounter* chosen = korvid::pick_network_interface(c.interfaces);
        if (!c.expected) {
            EXPECT_EQ(chosen, nullptr);
        } else {
            // Stops here on null, since the next line dereferences the pointer.
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->name, c.expected);
        }
    }
}

namespace {

// A machine of fixture files, with a clock the test moves by hand.
struct FakeMachine {
    FixtureTree tree;
    // Starts well above zero, so a test can also step the clock backwards.
    std::chrono::nanoseconds now = 1000s;

    // These figures are what the tests below expect at first: 200 busy ticks of 1000 are 20% CPU,
    // and 1000 kB less 250 kB leaves 750 kB used. loop0 gets a device directory just like sda, so
    // a missing directory can't be what keeps it out.
    FakeMachine() {
        tree.write_proc_stat(100, 100, 800);
        tree.write("proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 250 kB\n");
        tree.make_dir("sys/block/sda/device");
        tree.make_dir("sys/block/loop0/device");
        set_counters(0, 0, 0, 0);
    }
    // Disk sectors (512 bytes) of sda and bytes of eth0; loop0 and lo move too but never count.
    void set_counters(uint64_t read_sectors, uint64_t written_sectors, uint64_t rx, uint64_t tx) {
        // In a diskstats line, sectors read are the third figure after the name and sectors
        // written the seventh.
        auto disk = [](const char* name, uint64_t r, uint64_t w) {
            return std::string("8 0 ") + name + " 1 0 " + std::to_string(r) + " 0 1 0 " + std::to_string(w) +
                   " 0 0 0 0\n";
        };
        tree.write("proc/diskstats",
                   disk("loop0", read_sectors * 7, 0) + disk("sda", read_sectors, written_sectors));
        // Received bytes are the first figure after the colon and sent bytes the ninth. The file
        // starts with two header lines, which the "h|" lines stand for.
        auto net = [](const char* name, uint64_t r, uint64_t t) {
            return std::string(name) + ": " + std::to_string(r) + " 0 0 0 0 0 0 0 " + std::to_string(t) +
                   " 0 0 0 0 0 0 0\n";
        };
        tree.write("proc/net/dev", "h|\nh|\n" + net("lo", rx * 9, tx * 9) + net("eth0", rx, tx));
    }
    Sampler make_sampler() {
        // The clock captures this, so the machine must outlive the sampler and stay where it is.
        // Each test therefore declares the machine first.
        return Sampler(tree.roots(), [this] { return now; });
    }
};

}  // namespace

TEST(Sampler, FirstSampleLeavesRatesOutThenRatesAreBytesPerSecond) {
    FakeMachine m;
    Sampler s = m.make_sampler();
    // The step is above the one millisecond floor and the counters do move, so the rates are
    // absent because this is the first sample and not for lack of time or traffic.
    m.now += 3ms;
    m.set_counters(1000, 1000, 1000, 1000);
    auto first = s.sample();
    // Only a few milliseconds since the counters were read: no rate would be meaningful.
    EXPECT_FALSE(first.disk_read);
    EXPECT_FALSE(first.disk_write);
    EXPECT_FALSE(first.net_down);
    EXPECT_FALSE(first.net_up);
    EXPECT_EQ(first.mem_total, 1000u * 1024);
    EXPECT_EQ(first.mem_used, 750u * 1024);
    // With no earlier sample to compare against, the figure is the average of all ticks so far,
    // 200 of 1000.
    EXPECT_FLOAT_EQ(first.cpu_percent, 20.0f);
    EXPECT_EQ(first.cores, 2u);

    m.now += 2s;
    m.set_counters(1000 + 40, 1000 + 2, 1000 + 3000, 1000 + 500);
    // The total goes from 1000 to 1200 ticks and the idle part from 800 to 900, so 100 of the 200
    // new ticks were busy: 50%.
    m.tree.write_proc_stat(150, 150, 900);
    auto second = s.sample();
    // All four must be present before they are dereferenced. Each rate is the difference from the
    // previous sample over the 2 s between them; 40 sectors of 512 bytes give 10240 bytes per
    // second.
    ASSERT_TRUE(second.disk_read && second.disk_write && second.net_down && second.net_up);
    EXPECT_DOUBLE_EQ(*second.disk_read, 40.0 * 512 / 2);
    EXPECT_DOUBLE_EQ(*second.disk_write, 2.0 * 512 / 2);
    EXPECT_DOUBLE_EQ(*second.net_down, 1500.0);
    EXPECT_DOUBLE_EQ(*second.net_up, 250.0);
    EXPECT_FLOAT_EQ(second.cpu_percent, 50.0f);
}

TEST(Sampler, ElapsedTimeHasAFloorOfOneMillisecond) {
    struct Case {
        const char* what;
        std::chrono::nanoseconds step;
        double divisor;
    };
    // Without the floor, no elapsed time would divide by zero and a clock that went back would
    // give a negative rate. With it, 100 bytes count as 100000 per second in the first three
    // cases, while 0.25 s is above the floor and gives 400.
    const Case cases[] = {
        {"0.0002 s", 200us, 0.001},
        {"no time", 0ns, 0.001},
        {"clock went back", -5s, 0.001},
        {"0.25 s", 250ms, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMachine m;
        Sampler s = m.make_sampler();
        s.sample();  // the first sample carries no rates
        m.now += c.step;
        m.set_counters(0, 0, 100, 0);
        auto next = s.sample();
        ASSERT_TRUE(next.net_down);
        EXPECT_DOUBLE_EQ(*next.net_down, 100.0 / c.divisor);
    }
}

// Sampling must go on without any readable source and give zeros in place of an error. The lambda
// captures now by reference, so moving it reaches the sampler.
TEST(Sampler, MissingSources) {
    FixtureTree t;  // nothing at all: no system object, no disks, no interfaces
    std::chrono::nanoseconds now = 5s;
    Sampler s(t.roots(), [&] { return now; });
    EXPECT_FALSE(s.system_reader);
    s.sample();
    now += 1s;
    auto next = s.sample();
    EXPECT_EQ(next.cpu_percent, 0.0f);
    // Zero here, while logical_processors gives at least 1 for an equally empty tree.
    EXPECT_EQ(next.cores, 0u);
    EXPECT_EQ(next.mem_used, 0u);
    EXPECT_EQ(next.mem_total, 0u);
    // No disk is 0 bytes per second; no usable interface is no figure at all.
    ASSERT_TRUE(next.disk_read && next.disk_write);
    EXPECT_EQ(*next.disk_read, 0.0);
    EXPECT_EQ(*next.disk_write, 0.0);
    EXPECT_FALSE(next.net_down);
    EXPECT_FALSE(next.net_up);
    EXPECT_TRUE(s.sample_processes().empty());
}

TEST(Sampler, MemoryUsedIsTotalLessAvailable) {
    struct Case {
        const char* meminfo;
        uint64_t used, total;
    };
    // In the last case more memory is available than exists. A plain unsigned subtraction would
    // wrap round to a huge number; the expected result is the whole total as used.
    const Case cases[] = {
        {"MemTotal: 2000 kB\nMemAvailable: 500 kB\n", 1500 * 1024, 2000 * 1024},
        {"MemTotal: 2000 kB\nMemAvailable: 2000 kB\n", 0, 2000 * 1024},
        {"MemTotal: 2000 kB\nMemAvailable: 3000 kB\n", 2000 * 1024, 2000 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meminfo);
        FakeMachine m;
        m.tree.write("proc/meminfo", c.meminfo);
        Sampler s = m.make_sampler();
        auto sample = s.sample();
        EXPECT_EQ(sample.mem_used, c.used);
        EXPECT_EQ(sample.mem_total, c.total);
    }
}

TEST(Sampler, LiveSystemGivesPlausibleFigures) {
    Sampler s;
    ASSERT_TRUE(s.system_reader);
    s.sample();
    // The second sample is the one checked, because the first carries no rates and disk_read would
    // be absent. The figures depend on the machine, so only their bounds are tested.
    auto sample = s.sample();
    EXPECT_GE(sample.cpu_percent, 0.0f);
    EXPECT_LE(sample.cpu_percent, 100.0f);
    EXPECT_GE(sample.cores, 1u);
    EXPECT_GT(sample.mem_total, 0u);
    EXPECT_LE(sample.mem_used, sample.mem_total);
    EXPECT_TRUE(sample.disk_read);
    auto processes = s.sample_processes();
    EXPECT_FALSE(processes.empty());
}

// The CPU figure is the whole machine's, so its core count is too: a process held
// to two processors (affinity or cgroup quota) still samples all eight; the two
// are what the processes window reports as available to korvid.
TEST(Sampler, CoresAreTheMachinesLogicalProcessorsNotTheOnesAvailable) {
    FakeMachine m;
    // Eight processors in /proc/stat against an affinity list of two, so the two counts can't
    // agree by accident.
    m.tree.write_proc_stat(100, 100, 800, 8);
    m.tree.write("proc/self/status", "Name:\tkorvid\nCpus_allowed_list:\t0-1\n");
    Sampler s = m.make_sampler();
    m.now += 1s;
    EXPECT_EQ(s.sample().cores, 8u);
    EXPECT_EQ(korvid::available_processors(m.tree.roots()), 2u);

    // The affinity now allows all eight, which leaves the quota as the only limit: 300000 of every
    // 100000 microseconds is three processors. The path in proc/self/cgroup leads to the directory
    // whose cpu.max is read.
    m.tree.write("proc/self/status", "Cpus_allowed_list:\t0-7\n");
    m.tree.write("proc/self/cgroup", "0::/box\n");
    m.tree.write("sys/fs/cgroup/box/cpu.max", "300000 100000\n");
    m.now += 1s;
    EXPECT_EQ(s.sample().cores, 8u);
    EXPECT_EQ(korvid::available_processors(m.tree.roots()), 3u);
}

TEST(LogicalProcessors, FromProcStatElseTheOnlineList) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        unsigned expected;
    };
    // The summary line "cpu" without a number is not counted, so the first case gives 3 and not 4.
    // In the online list, "0-5,8" is six processors plus one. With nothing to read the answer is
    // 1, so callers never get zero.
    const Case cases[] = {
        {"cpuN lines of /proc/stat",
         {{"proc/stat", "cpu  4 0 4 4\ncpu0 1 0 1 1\ncpu1 1 0 1 1\ncpu2 1 0 1 1\n"}},
         3},
        {"affinity does not count",
         {{"proc/stat", "cpu  4 0 4 4\ncpu0 1 0 1 1\ncpu1 1 0 1 1\n"},
          {"proc/self/status", "Cpus_allowed_list:\t0\n"}},
         2},
        {"online list without /proc/stat", {{"sys/devices/system/cpu/online", "0-5,8\n"}}, 7},
        {"nothing readable", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree for each case, so that a file written for one can't serve as a source for
        // the next.
        FixtureTree t;
        for (const auto& [path, text] : c.files) t.write(path, text);
        EXPECT_EQ(korvid::logical_processors(t.roots()), c.expected);
    }
}
