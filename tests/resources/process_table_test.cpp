// The process table: names, memory and CPU use per process between two refreshes.
#include <gtest/gtest.h>

#include <map>

#include "fixture_tree.h"
#include "resources/process_table.h"
#include "resources/sampler.h"

using korvid::ProcessInfo;
using korvid::ProcessTable;
using korvid::testing::FixtureTree;

namespace {

std::map<uint32_t, ProcessInfo> by_pid(const std::vector<ProcessInfo>& list) {
    std::map<uint32_t, ProcessInfo> out;
    for (const auto& p : list) out[p.pid] = p;
    return out;
}

}  // namespace

TEST(ProcessTable, CpuPercentOfOneCoreBetweenTwoRefreshes) {
    FixtureTree t;
    // Two processors, 10,000 ticks each since boot.
    t.write_proc_stat(2000, 2000, 16000, 2);
    t.write_process(1, "init", 50, 50, 1, 300);
    t.write_process(200, "busy", 100, 0, 9900, 10);
    t.write_process(300, "twocores", 0, 0, 5000, 10);
    ProcessTable table(t.roots(), 4096);
    table.refresh();
    auto first = by_pid(table.processes());
    ASSERT_EQ(first.size(), 3u);
    // First sighting: the average over the process's life so far.
    EXPECT_FLOAT_EQ(first[1].cpu_percent, 100.0f / 9999 * 100);
    EXPECT_FLOAT_EQ(first[200].cpu_percent, 100.0f);
    EXPECT_FLOAT_EQ(first[300].cpu_percent, 0.0f);
    EXPECT_EQ(first[1].memory, 300u * 4096);
    EXPECT_EQ(first[1].name, "init");

    // 200 ticks per processor later: init used 10 ticks, busy 100 (half a core),
    // twocores 400 (two whole cores); pid 200 is gone and 400 is new.
    t.write_proc_stat(2200, 2200, 16000, 2);
    t.write_process(1, "init", 55, 55, 1, 300);
    t.remove("proc/200");
    t.write_process(300, "twocores", 200, 200, 5000, 10);
    t.write_process(400, "young", 5, 0, 10190, 10);
    table.refresh();
    auto second = by_pid(table.processes());
    ASSERT_EQ(second.size(), 3u);
    EXPECT_FLOAT_EQ(second[1].cpu_percent, 5.0f);
    EXPECT_FLOAT_EQ(second[300].cpu_percent, 200.0f);
    // Too young for an average: shown idle until the next refresh.
    EXPECT_FLOAT_EQ(second[400].cpu_percent, 0.0f);
    EXPECT_FALSE(second.count(200));
}

TEST(ProcessTable, ReusedPidStartsAfresh) {
    FixtureTree t;
    t.write_proc_stat(0, 0, 20000, 2);
    t.write_process(42, "old", 5000, 0, 100, 1);
    ProcessTable table(t.roots(), 4096);
    table.refresh();
    // Same pid, a new process started later with few ticks: its figure must not be
    // the old process's ticks subtracted from its own.
    t.write_proc_stat(0, 0, 20200, 2);
    t.write_process(42, "new", 10, 0, 9000, 1);
    table.refresh();
    ASSERT_EQ(table.processes().size(), 1u);
    EXPECT_EQ(table.processes()[0].name, "new");
    EXPECT_FLOAT_EQ(table.processes()[0].cpu_percent, 10.0f / (10100 - 9000) * 100);
}

TEST(ProcessTable, NamesAsTheKernelGivesThem) {
    struct Case {
        const char* what;
        std::string comm;
        std::string cmdline;  // argv with NULs; empty: no file
        std::string expected;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"blanks and parentheses", "my (odd) name", "", "my (odd) name"},
        {"cut name completed from the program path", "Isolated Web Co",
         "/usr/lib/firefox/Isolated Web Content\0-x\0"s, "Isolated Web Content"},
        {"cut name kept when the path does not continue it", "kworker/u16:3-e", "", "kworker/u16:3-e"},
        {"cut name kept when argv0 differs", "VeryLongProcess", "/bin/other\0"s, "VeryLongProcess"},
        {"short name not completed", "bash", "/usr/bin/bashful\0"s, "bash"},
        {"bytes kept as they are", "caf\xe9", "", "caf\xe9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureTree t;
        t.write_proc_stat(0, 0, 1000, 1);
        t.write_process(7, c.comm, 0, 0, 1, 1);
        if (!c.cmdline.empty()) t.write("proc/7/cmdline", c.cmdline);
        ProcessTable table(t.roots(), 4096);
        table.refresh();
        ASSERT_EQ(table.processes().size(), 1u);
        EXPECT_EQ(table.processes()[0].name, c.expected);
    }
}

TEST(ProcessTable, SkipsEntriesThatAreNotProcesses) {
    FixtureTree t;
    t.write_proc_stat(0, 0, 1000, 1);
    t.write_process(10, "ok", 0, 0, 1, 1);
    t.write("proc/11/stat", "11 (cut");  // ended while it was read
    t.write("proc/self/status", "x");
    t.write("proc/12abc/stat", "12 (x) S 1");
    t.make_dir("proc/13");
    ProcessTable table(t.roots(), 4096);
    table.refresh();
    ASSERT_EQ(table.processes().size(), 1u);
    EXPECT_EQ(table.processes()[0].pid, 10u);
}

TEST(SamplerProcesses, HighestCpuFirstNamesMadeValidUtf8) {
    FixtureTree t;
    t.write_proc_stat(0, 0, 10000, 1);
    t.write("proc/meminfo", "MemTotal: 1 kB\n");
    t.write_process(1, "idle", 0, 0, 0, 1);
    t.write_process(2,
                    "a\xff"
                    "b",
                    5000, 0, 0, 1);
    t.write_process(3, "half", 2500, 2500, 0, 1);
    t.write_process(4, "quarter", 2500, 0, 0, 1);
    korvid::Sampler s(t.roots());
    auto list = s.sample_processes();
    ASSERT_EQ(list.size(), 4u);
    // pids 2 and 3 both used 50%: equal figures keep the table's order.
    std::vector<std::string> names;
    for (const auto& p : list) names.push_back(p.name);
    const std::string bad =
        "a\xEF\xBF\xBD"
        "b";
    auto pos2 = std::find(names.begin(), names.end(), bad) - names.begin();
    auto pos3 = std::find(names.begin(), names.end(), "half") - names.begin();
    EXPECT_LT(std::max(pos2, pos3), 2);
    EXPECT_EQ(names[2], "quarter");
    EXPECT_EQ(names[3], "idle");
}
