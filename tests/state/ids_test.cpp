/*
 * Checks that new ids have a fixed textual form and do not repeat, even when two threads draw them
 * at once, and that new workspace and pane records start with the expected defaults. The record
 * test looks only at the first letter of an id, since the id test covers the rest of the form.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "state/ids.h"

namespace korvid {
namespace {

TEST(Ids, FormAndUniqueness) {
    // One letter, then two lower-case hex numbers without leading zeros, of at most 8 and 4
    // digits. The shortest match has 1 + 1 + 1 = 3 characters and the longest 1 + 8 + 4 = 13,
    // which are the bounds asserted in the loop.
    const std::regex form("([wp])(0|[1-9a-f][0-9a-f]{0,7})(0|[1-9a-f][0-9a-f]{0,3})");
    std::set<std::string> seen;
    std::size_t short_ones = 0;
    for (int i = 0; i < 100000; ++i) {
        std::string id = new_id(i % 2 ? "w" : "p");
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        ASSERT_GE(id.size(), 3u);
        ASSERT_LE(id.size(), 13u);
        if (id.size() < 13) ++short_ones;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100000u);
    // Leading zeros are dropped: about 1 in 16 draws has a shorter number.
    EXPECT_GT(short_ones, 1000u);
}

TEST(Ids, ThreadsDrawDifferentIds) {
    // Each thread fills its own vector, so no lock is needed here; both are read only after the
    // joins.
    std::vector<std::string> a, b;
    std::thread ta([&] {
        for (int i = 0; i < 1000; ++i) a.push_back(new_id("p"));
    });
    std::thread tb([&] {
        for (int i = 0; i < 1000; ++i) b.push_back(new_id("p"));
    });
    ta.join();
    tb.join();
    std::set<std::string> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), 2000u);
}

TEST(Ids, NewRecords) {
    Workspace w = new_workspace_record("Build", "w3");
    EXPECT_EQ(w.id[0], 'w');
    EXPECT_EQ(w.name, "Build");
    EXPECT_EQ(w.window_id, "w3");
    EXPECT_FALSE(w.parked);
    EXPECT_EQ(w.layout, LayoutKind::Auto);
    EXPECT_FALSE(w.split);
    EXPECT_TRUE(w.panes.empty());
    EXPECT_FALSE(w.active_pane_id);

    using C = PaneColor;
    struct Case {
        std::vector<std::optional<C>> used;
        C expected;
    };
    // A pane without a colour uses none up. With all eight in use, the pane count modulo 8 picks:
    // 8 panes give index 0, cyan, and 9 give index 1, blue.
    for (const auto& c : std::vector<Case>{
             {{}, C::Cyan},
             {{C::Cyan, C::Green}, C::Blue},
             {{std::nullopt, C::Cyan}, C::Blue},
             {{C::Cyan, C::Blue, C::Green, C::Amber, C::Orange, C::Rose, C::Violet}, C::Graphite},
             {{C::Cyan, C::Blue, C::Green, C::Amber, C::Orange, C::Rose, C::Violet, C::Graphite}, C::Cyan},
             {{C::Cyan, C::Blue, C::Green, C::Amber, C::Orange, C::Rose, C::Violet, C::Graphite, C::Cyan}, C::Blue},
         }) {
        std::vector<Pane> panes;
        for (auto col : c.used) panes.push_back(Pane{"x", "", "", col});
        Pane p = new_pane_record(true, panes);
        EXPECT_EQ(p.color, c.expected) << c.used.size();
        EXPECT_EQ(p.id[0], 'p');
        EXPECT_FALSE(new_pane_record(false, panes).color);
    }
}

}  // namespace
}  // namespace korvid
