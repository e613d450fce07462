/*
 * Checks how repeated workspace and pane ids in a loaded store are made unique. One test builds a
 * store with clashes inside a workspace and between workspaces, runs the function in place and
 * follows each renamed id into the focus and the remembered folders. The other passes stores
 * without clashes and expects them back unchanged.
 */
#include "state/construction.h"

#include <gtest/gtest.h>
#include <set>

using namespace korvid;

namespace {

Workspace ws(std::string id, std::vector<std::string> panes, std::optional<std::string> active) {
    Workspace w;
    w.id = std::move(id);
    for (auto& p : panes) w.panes.push_back(Pane{p, "", "", std::nullopt});
    w.active_pane_id = std::move(active);
    return w;
}

}  // namespace

// Going through the list in order, the second w1, its p2, the second p5 and the p1 of w3 are the
// later holders, so those four ids change.
TEST(FreshIds, DuplicatesGetNewIdsTheRestStays) {
    StoreData data;
    data.workspaces = PersistedWorkspaces{{ws("w1", {"p1", "p2"}, "p2"), ws("w1", {"p2", "p3"}, "p2"),
                                           ws("w2", {"p5", "p5"}, "p5"), ws("w3", {"p1"}, "p1")},
                                          {{"main", "w1"}}};
    data.pane_cwds = {{"p2", "/srv"}, {"p1", "/home"}};
    give_fresh_ids_to_duplicates(data);
    const auto& list = data.workspaces->workspaces;

    // insert().second is false for an id seen before. Pane ids share one set across the
    // workspaces, since folders are looked up by pane id alone.
    std::set<std::string> ws_ids, pane_ids;
    for (const auto& w : list) {
        EXPECT_TRUE(ws_ids.insert(w.id).second) << w.id;
        for (const auto& p : w.panes) EXPECT_TRUE(pane_ids.insert(p.id).second) << p.id;
    }
    EXPECT_EQ(list[0].id, "w1");
    EXPECT_EQ(list[2].id, "w2");
    EXPECT_TRUE(list[1].id.starts_with("w"));
    EXPECT_EQ(data.workspaces->active_by_window.at("main"), "w1");

    // The first holder keeps the id; the later one gets a new id, the folder and the focus.
    EXPECT_EQ(list[0].panes[1].id, "p2");
    EXPECT_EQ(list[0].active_pane_id, "p2");
    const std::string renamed = list[1].panes[0].id;
    EXPECT_TRUE(renamed.starts_with("p"));
    EXPECT_EQ(list[1].active_pane_id, renamed);
    EXPECT_EQ(data.pane_cwds.at(renamed), "/srv");
    EXPECT_EQ(list[1].panes[1].id, "p3");

    // Two panes with one id in one workspace: the first stays active.
    EXPECT_EQ(list[2].panes[0].id, "p5");
    EXPECT_NE(list[2].panes[1].id, "p5");
    EXPECT_EQ(list[2].active_pane_id, "p5");
    // p5 had no remembered folder, so its renamed twin must not gain an entry.
    EXPECT_FALSE(data.pane_cwds.contains(list[2].panes[1].id));

    EXPECT_EQ(list[3].active_pane_id, list[3].panes[0].id);
    EXPECT_EQ(data.pane_cwds.at(list[3].panes[0].id), "/home");
}

// Covers no record, an empty record and unique ids with one workspace lacking an active pane. The
// folder of p9, which belongs to no pane here, must survive too.
TEST(FreshIds, AStoreWithoutDuplicatesIsLeftAlone) {
    for (std::optional<PersistedWorkspaces> record :
         {std::optional<PersistedWorkspaces>{}, std::optional(PersistedWorkspaces{}),
          std::optional(PersistedWorkspaces{{ws("w1", {"p1"}, "p1"), ws("w2", {"p2", "p3"}, std::nullopt)},
                                            {{"main", "w2"}}})}) {
        StoreData data;
        data.workspaces = record;
        data.pane_cwds = {{"p9", "/x"}};
        const StoreData before = data;
        give_fresh_ids_to_duplicates(data);
        EXPECT_EQ(data, before);
    }
}
