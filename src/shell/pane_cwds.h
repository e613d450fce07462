#pragma once
// Keeping the remembered working folder of every pane up to date: folders read from
// /proc for shells that never reported one, and folders the shells reported
// themselves, which win.

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvid {

// pane id -> folder, the form the store keeps them in.
using PaneCwdMap = std::map<std::string, std::string, std::less<>>;

struct PanePid {
    std::string pane_id;
    pid_t pid = 0;
    bool operator==(const PanePid&) const = default;
};

struct PaneFolder {
    std::string pane_id;
    std::string folder;
    bool operator==(const PaneFolder&) const = default;
};

// Reads the working folder of each process; unreadable ones are left out. Blocking:
// the poll runs it on the thread pool.
std::vector<PaneFolder> read_pane_cwds(const std::vector<PanePid>& pids,
                                       const std::string& proc_root = "/proc");

// Writes the polled folders and then the reported ones into `cwds` where they differ
// from what is stored, skipping panes for which `pane_exists` says no (a pane closed
// while the folders were being read must not get its entry back). Returns whether
// anything changed.
bool merge_pane_cwds(PaneCwdMap& cwds, const std::vector<PaneFolder>& polled,
                     const std::vector<PaneFolder>& reported,
                     const std::function<bool(const std::string&)>& pane_exists);

}  // namespace korvid
