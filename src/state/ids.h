#pragma once
// Random ids of workspaces and panes, and the records they start with.

#include <string>
#include <string_view>
#include <vector>

#include "model/store_data.h"

namespace korvid {

// `prefix` followed by the lower-case hex of a random 32-bit and then of a
// random 16-bit number, each without leading zeros ("w1a2b3c4d5e6f"). The
// generator is fast and not cryptographic: ids are not secrets.
std::string new_id(std::string_view prefix);

// The first of the eight pane colours that none of `panes` uses; when all are
// used, the colour at the pane count modulo 8.
PaneColor auto_pane_color(const std::vector<Pane>& panes);

// A workspace named `name` in `window_id`: fresh "w" id, not parked, no
// folder, automatic layout, no split, no panes.
Workspace new_workspace_record(std::string name, std::string window_id);

// A pane about to join `panes`: its colour is chosen first (auto colour, or
// none), then it draws a fresh "p" id; empty name and note.
Pane new_pane_record(bool auto_color, const std::vector<Pane>& panes);

}  // namespace korvid
