/*
 * Computes the sidebar's wording and estimated pixel positions from plain model data, keeping no
 * state, so the functions can be called in any order. The sidebar's render takes the row tops from
 * here before its list is laid out, so the pixel numbers are fixed estimates and do not follow the
 * widgets' real sizes. One blank test decides both a pane's fallback title and the height its note
 * adds.
 */
#include "ui/sidebar/menu_rules.h"

#include <QString>
#include <algorithm>

namespace korvid {

namespace {

// Empty once Unicode white space is trimmed from both ends.
bool is_blank(const std::string& s) {
    return QString::fromStdString(s).trimmed().isEmpty();
}

}  // namespace

std::string window_label(const std::string& window_id) {
    if (window_id == "main") return "Window 1";
    const std::size_t first = window_id.find_first_not_of('w');
    // An id of nothing but "w"s gives npos, which substr() would throw on; "w2" gives "Window 2".
    return "Window " + (first == std::string::npos ? std::string() : window_id.substr(first));
}

std::vector<MoveTarget> move_targets(const std::vector<std::string>& open_windows,
                                     const std::string& window_id) {
    std::vector<std::string> ids;
    // Drops the asking window and repeated ids.
    for (const auto& id : open_windows)
        if (id != window_id && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    std::sort(ids.begin(), ids.end());  // bytewise
    std::vector<MoveTarget> out;
    for (auto& id : ids) out.push_back({id, window_label(id)});
    return out;
}

float workspace_menu_height(bool has_folder, std::size_t move_targets) {
    return 28.0f * float(move_targets) + (has_folder ? 356.0f : 300.0f);
}

bool workspace_menu_opens_above(float row_top, float menu_height, float viewport_height) {
    // With a 300 px menu in a 700 px viewport, a row at 400 opens above (732 > 692). When neither
    // side has room, the menu opens below.
    return row_top > menu_height && row_top + 32 + menu_height > viewport_height - 8;
}

std::string folder_line_text(const std::string& start_folder) {
    if (start_folder.empty()) return "Not set. New terminals start in your home folder.";
    return "Not set. New terminals start in your start folder, " + start_folder + ".";
}

std::string delete_confirmation_text(const std::string& name, std::size_t panes) {
    return "Delete \"" + name + "\"? Its " + std::to_string(panes) + " " +
           (panes == 1 ? "terminal" : "terminals") + " will be stopped.";
}

std::string pane_list_title(const Pane& pane, std::size_t index) {
    if (is_blank(pane.name)) return "Terminal " + std::to_string(index + 1);
    return pane.name;
}

std::string note_first_line(const std::string& note) {
    // Without a newline, find() gives npos and substr() takes the whole note.
    std::string line = note.substr(0, note.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

RowTops row_tops(const std::vector<const Workspace*>& unparked, const std::string& active_id,
                 std::size_t parked_shown) {
    RowTops out;
    float y = 76;
    for (const Workspace* w : unparked) {
        out.unparked.push_back(y);
        y += 34;
        if (w->id == active_id && !w->panes.empty()) {
            y += 8;
            for (const Pane& p : w->panes) y += is_blank(p.note) ? 25 : 41;
        }
    }
    // 122 is the starting 76 plus the same 46, so change these numbers together. An active first
    // row with one plain and one noted pane puts the second row at 76 + 34 + 8 + 25 + 41 = 184.
    y = unparked.empty() ? 122 : y + 46;
    for (std::size_t i = 0; i < parked_shown; ++i) {
        out.parked.push_back(y);
        y += 34;
    }
    return out;
}

}  // namespace korvid
