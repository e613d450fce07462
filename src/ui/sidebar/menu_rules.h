#pragma once
// The pure rules of the sidebar: where each row lies (for the menu placement),
// the workspace menu's move targets, its estimated height and whether it opens
// above or below its row, the delete confirmation, and the pane titles.

#include <string>
#include <vector>

#include "model/store_data.h"

namespace korvid {

struct MoveTarget {
    std::string window_id;
    std::string label;  // "Window 1" for "main", else "Window " + the id without its leading "w"s
    bool operator==(const MoveTarget&) const = default;
};

// The other open windows, sorted bytewise by id ("main" < "w10" < "w2").
std::vector<MoveTarget> move_targets(const std::vector<std::string>& open_windows,
                                     const std::string& window_id);
std::string window_label(const std::string& window_id);

// 28 px per move target plus 356 with a folder, else 300.
float workspace_menu_height(bool has_folder, std::size_t move_targets);
// Above when there is room above the row and not enough below it.
bool workspace_menu_opens_above(float row_top, float menu_height, float viewport_height);

// The menu's folder line for a workspace without a folder: where its new terminals
// start, the start folder when one applies (not empty), else the home folder.
std::string folder_line_text(const std::string& start_folder);

// "Delete "{name}"? Its {n} terminal(s) will be stopped."
std::string delete_confirmation_text(const std::string& name, std::size_t panes);

// The title of a pane in the sidebar: its name, or "Terminal {index + 1}" when blank.
std::string pane_list_title(const Pane& pane, std::size_t index);
// The first line of a note (no carriage return at its end); empty when none.
std::string note_first_line(const std::string& note);

// Estimated px from the window's top to each row's top: the unparked rows in
// order, then the parked rows that are shown.
struct RowTops {
    std::vector<float> unparked;
    std::vector<float> parked;
};
// active_id: the window's active workspace; its pane list counts when it is an
// unparked row with panes. parked_shown: how many parked rows are shown.
RowTops row_tops(const std::vector<const Workspace*>& unparked, const std::string& active_id,
                 std::size_t parked_shown);

}  // namespace korvid
