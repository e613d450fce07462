/*
 * Gathers what one window renders from the shared AppState into a single value. Some fields are
 * picked by window id (active workspace, popover, workspace list, sidebar, settings page), while
 * others, such as the settings and the update status, are the same for every window.
 */
#include "ui/glue/window_snapshot.h"

#include <QString>

#include "resources/resource_feed.h"
#include "state/app_state.h"
#include "state/live_terminals.h"

namespace korvid {

WindowSnapshot snapshot_from_state(AppState& s, const std::string& window_id) {
    WindowSnapshot snap;
    snap.window_id = window_id;
    if (auto id = s.active_workspace_id(window_id))
        if (const Workspace* w = s.find_workspace(*id)) snap.active_workspace = *w;
    // Only the window that opened the popover gets it.
    if (s.popover && s.popover_window == window_id) snap.popover = s.popover;
    snap.open_windows = s.open_windows;
    snap.window_workspaces.reserve(s.workspaces().size());
    for (const Workspace& w : s.workspaces())
        if (w.window_id == window_id) snap.window_workspaces.push_back(w);
    snap.settings = s.store.settings;
    if (s.resources)
        snap.resource_history.assign(s.resources->history().begin(), s.resources->history().end());
    snap.update_status = s.update_status;
    snap.update_route = s.update_route();
    // Folders are looked up only for a parked active workspace; a pane without one gets no entry.
    // The round trip through QString turns invalid UTF-8 into U+FFFD, so the text can differ from
    // the real path.
    if (snap.active_workspace && snap.active_workspace->parked) {
        for (const Pane& p : snap.active_workspace->panes) {
            if (auto folder = pane_folder(s, p.id))
                snap.pane_folders[p.id] =
                    QString::fromUtf8(folder->data(), qsizetype(folder->size())).toStdString();
        }
    }
    // One window carries the banner: with open windows {a, b}, a gets true and b false. While none
    // is registered, any window asking gets true.
    snap.show_update_banner = s.open_windows.empty() || s.open_windows.front() == window_id;
    snap.save_block = s.save_block();
    snap.save_failure = s.save_failure();
    snap.moved_aside = s.moved_aside();
    snap.sidebar_hidden = s.sidebar_hidden.contains(window_id);
    // find() rather than operator[], so that taking a snapshot adds no entry to the state.
    if (auto it = s.settings_open.find(window_id); it != s.settings_open.end())
        snap.settings_open = it->second;
    snap.parked_expanded = s.parked_expanded;
    snap.network_unit = s.store.settings.resources.network_unit;
    snap.confirm_reset = s.confirm_reset;
    snap.settings_section = s.settings_section;
    return snap;
}

}  // namespace korvid
