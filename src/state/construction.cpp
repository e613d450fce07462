#include "state/construction.h"

#include "state/ids.h"

#include <map>
#include <set>
#include <string>

namespace korvid {

namespace {

std::string unused_id(const char* prefix, const std::set<std::string>& taken) {
    for (;;) {
        std::string id = new_id(prefix);
        if (!taken.contains(id)) return id;
    }
}

}  // namespace

void give_fresh_ids_to_duplicates(StoreData& data) {
    if (!data.workspaces) return;
    std::vector<Workspace>& workspaces = data.workspaces->workspaces;
    std::set<std::string> all;  // every id in the file, so a fresh one collides with none
    for (const Workspace& w : workspaces) {
        all.insert(w.id);
        for (const Pane& p : w.panes) all.insert(p.id);
    }
    std::set<std::string> seen_workspaces, seen_panes;
    for (Workspace& w : workspaces) {
        if (!seen_workspaces.insert(w.id).second) {
            w.id = unused_id("w", all);
            all.insert(w.id);
        }
        std::map<std::string, std::string> renamed;  // old id -> its first new id in this workspace
        for (Pane& p : w.panes) {
            if (seen_panes.insert(p.id).second) continue;
            const std::string old = p.id;
            p.id = unused_id("p", all);
            all.insert(p.id);
            seen_panes.insert(p.id);
            renamed.try_emplace(old, p.id);
            if (auto it = data.pane_cwds.find(old); it != data.pane_cwds.end()) {
                data.pane_cwds.insert_or_assign(p.id, std::string(it->second));
            }
        }
        // The active pane follows its rename when no pane here keeps the old id.
        if (w.active_pane_id && renamed.contains(*w.active_pane_id)) {
            bool kept = false;
            for (const Pane& p : w.panes) kept = kept || p.id == *w.active_pane_id;
            if (!kept) w.active_pane_id = renamed.at(*w.active_pane_id);
        }
    }
}

}  // namespace korvid
