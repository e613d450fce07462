// The rows of the processes window: filter, grouping, sort key and row limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "resources/process_list.h"

using korvid::ProcessRow;
using korvid::ProcessSample;
using korvid::ProcessSort;
using korvid::visible_process_rows;

namespace {

// Keeps row order and duplicates, so one comparison checks which rows were chosen and in what
// order they stand.
std::vector<std::string> names(const std::vector<ProcessRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.name);
    return out;
}

// A stored list as the sampler leaves it: highest CPU first.
const std::vector<ProcessSample> kSamples = {
    {"node", 300, 11, 40.0f},        {"firefox", 900, 12, 30.0f}, {"node", 200, 13, 20.0f},
    {"FireWatcher", 100, 14, 15.0f}, {"Code", 500, 15, 12.0f},    {"code", 500, 16, 11.0f},
    {"node", 100, 17, 5.0f},         {"bash", 900, 18, 1.0f},
};

}  // namespace

// All cases share kSamples, so the expected lists lean on its stored order when keys are equal.
// Sorted by memory, firefox and bash tie at 900 and firefox stays ahead because it was stored
// first.
TEST(VisibleProcessRows, FilterGroupAndSort) {
    struct Case {
        const char* what;
        std::string filter;
        ProcessSort sort;
        bool group;
        std::vector<std::string> names;
    };
    // Grouped by memory, the three node samples add up to 300 + 200 + 100 = 600, which puts them
    // above Code and code at 500 each. Ungrouped, the same samples fall apart into 300, 200 and
    // 100. The filter "ODE" is lower-cased too and finds "node" as well as both spellings of code.
    const Case cases[] = {
        {"plain list keeps the sampled order",
         "",
         ProcessSort::Cpu,
         false,
         {"node", "firefox", "node", "FireWatcher", "Code", "code", "node", "bash"}},
        {"white space only is no filter",
         " \t\u00a0",
         ProcessSort::Cpu,
         false,
         {"node", "firefox", "node", "FireWatcher", "Code", "code", "node", "bash"}},
        {"trimmed, case-insensitive substring",
         "  Fire  ",
         ProcessSort::Cpu,
         false,
         {"firefox", "FireWatcher"}},
        {"inner blanks are kept", "fire fox", ProcessSort::Cpu, false, {}},
        {"groups sum their cpu and can outrank a busier process",
         "",
         ProcessSort::Cpu,
         true,
         {"node", "firefox", "FireWatcher", "Code", "code", "bash"}},
        {"grouping is case-sensitive", "code", ProcessSort::Cpu, true, {"Code", "code"}},
        {"memory: equal keys keep cpu order",
         "",
         ProcessSort::Memory,
         false,
         {"firefox", "bash", "Code", "code", "node", "node", "FireWatcher", "node"}},
        {"grouped by memory",
         "",
         ProcessSort::Memory,
         true,
         {"firefox", "bash", "node", "Code", "code", "FireWatcher"}},
        {"filter keeps whole groups", "ODE", ProcessSort::Memory, true, {"node", "Code", "code"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(visible_process_rows(kSamples, c.filter, c.sort, c.group)), c.names);
    }
}

TEST(VisibleProcessRows, GroupRowsCarrySumsAndCounts) {
    auto rows = visible_process_rows(kSamples, "", ProcessSort::Cpu, true);
    // An assertion rather than an expectation: the figures below hold only if row 0 is the node
    // group. They are sums over its three samples, 40 + 20 + 5 = 65 for CPU and 600 for memory.
    ASSERT_EQ(rows[0].name, "node");
    // The literal is split because a hex escape takes in every hex digit that follows, so "\x973"
    // would be read as one escape.
    EXPECT_EQ(rows[0].id_text,
              "\xC3\x97"
              "3");  // multiplication sign and the count
    EXPECT_FLOAT_EQ(rows[0].cpu, 65.0f);
    EXPECT_EQ(rows[0].memory, 600u);
    ASSERT_EQ(rows[1].name, "firefox");
    EXPECT_EQ(rows[1].id_text, "");  // a group of one shows no count
    auto plain = visible_process_rows(kSamples, "", ProcessSort::Cpu, false);
    // Without grouping the same column holds the pid.
    EXPECT_EQ(plain[1].id_text, "12");
    EXPECT_EQ(plain[1].memory, 900u);
    EXPECT_FLOAT_EQ(plain[1].cpu, 30.0f);
}

// CPU falls from 100 to 1 while memory rises from 0 to 990, so the two keys order the samples in
// opposite ways. By CPU the rows are p0 to p59, by memory p99 to p40. Rows p60 to p99 can appear
// only if the limit is applied after sorting; cutting first would lose them.
TEST(VisibleProcessRows, AtMostSixtyRowsWithTheLargestKeys) {
    std::vector<ProcessSample> many;
    for (uint32_t i = 0; i < 100; ++i)
        many.push_back({"p" + std::to_string(i), uint64_t(i) * 10, 1000 + i, float(100 - i)});
    auto by_cpu = visible_process_rows(many, "", ProcessSort::Cpu, false);
    ASSERT_EQ(by_cpu.size(), 60u);
    EXPECT_EQ(by_cpu.front().name, "p0");
    EXPECT_EQ(by_cpu.back().name, "p59");
    // Switching the key brings in rows that were cut before.
    auto by_mem = visible_process_rows(many, "", ProcessSort::Memory, false);
    ASSERT_EQ(by_mem.size(), 60u);
    EXPECT_EQ(by_mem.front().name, "p99");
    EXPECT_EQ(by_mem.back().name, "p40");
}

TEST(VisibleProcessRows, CpuIsNotCappedAndNanSortsFirst) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The input is deliberately out of order, and -0.0 stands before 0.0. The two compare equal
    // with the usual operators, so a stable sort built on those would leave d before e. The
    // expected order needs a comparison that ranks 0.0 above -0.0 and gives NaN a fixed place on
    // top.
    std::vector<ProcessSample> s = {
        {"a", 0, 1, 100.0f}, {"b", 0, 2, 400.0f}, {"c", 0, 3, nan}, {"d", 0, 4, -0.0f}, {"e", 0, 5, 0.0f}};
    EXPECT_EQ(names(visible_process_rows(s, "", ProcessSort::Cpu, false)),
              (std::vector<std::string>{"c", "b", "a", "e", "d"}));
}

TEST(ProcessFilter, UnicodeLowerCaseAndReplacedBytes) {
    struct Case {
        std::string filter, name;
        bool match;
    };
    // A name holding a bad byte is found by typing the replacement character, because lossy_utf8
    // has already put that character into the name. The empty filter matches even an empty name.
    const Case cases[] = {
        {"ÉCRAN", "écran-sync", true},
        {"straße", "STRASSE", false},  // byte comparison after lower-casing, no folding
        {"Ω", "ω-daemon", true},
        {"\xEF\xBF\xBD", korvid::lossy_utf8("bad\xff"), true},
        {"x", "", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter + " / " + c.name);
        ProcessSample s{c.name, 0, 1, 0};
        EXPECT_EQ(korvid::process_matches_filter(korvid::process_filter_query(c.filter), s), c.match);
    }
}

TEST(LossyUtf8, EachInvalidSequenceBecomesOneReplacement) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    // A sequence that starts validly and is cut short counts as one error, so "\xe2\x82" gives one
    // replacement. In "\xed\xa0\x80" the second byte can't follow the first, so no valid start
    // exists and each of the three bytes is replaced.
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"a\xff"
         "b",
         "a" + R + "b"},
        {"\xe2\x82", R},  // cut three-byte sequence: one replacement
        {"\xe2\x82"
         "x",
         R + "x"},
        {"\xc0\xaf", R + R},          // overlong form: each byte
        {"\xed\xa0\x80", R + R + R},  // surrogate
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"\xf4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(korvid::lossy_utf8(c.in), c.out);
}
