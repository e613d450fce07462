#include "shell/pane_cwds.h"

#include "shell/folders.h"

namespace korvid {

std::vector<PaneFolder> read_pane_cwds(const std::vector<PanePid>& pids, const std::string& proc_root) {
    std::vector<PaneFolder> out;
    const QString root = QString::fromStdString(proc_root);
    for (const PanePid& p : pids) {
        if (auto folder = proc_cwd(p.pid, root)) out.push_back({p.pane_id, folder->toStdString()});
    }
    return out;
}

bool merge_pane_cwds(PaneCwdMap& cwds, const std::vector<PaneFolder>& polled,
                     const std::vector<PaneFolder>& reported,
                     const std::function<bool(const std::string&)>& pane_exists) {
    // The reported folders go in after the polled ones, so they win; only what
    // differs from the stored map in the end counts as a change.
    PaneCwdMap wanted;
    for (const auto* list : {&polled, &reported}) {
        for (const PaneFolder& f : *list) {
            if (pane_exists && !pane_exists(f.pane_id)) continue;
            wanted.insert_or_assign(f.pane_id, f.folder);
        }
    }
    bool changed = false;
    for (auto& [pane_id, folder] : wanted) {
        auto it = cwds.find(pane_id);
        if (it != cwds.end() && it->second == folder) continue;
        cwds.insert_or_assign(pane_id, std::move(folder));
        changed = true;
    }
    return changed;
}

}  // namespace korvid
