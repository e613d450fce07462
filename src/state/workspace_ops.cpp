// AppState: the operations that add, remove, rename, move, park, select and
// focus workspaces and panes.

#include <algorithm>
#include <cmath>

#include "model/text_limits.h"
#include "state/app_state.h"
#include "state/ids.h"

namespace korvid {

namespace {

bool has_pane(const Workspace& w, const std::string& pane_id) {
    return std::any_of(w.panes.begin(), w.panes.end(), [&](const Pane& p) { return p.id == pane_id; });
}

// Removes the pane; returns whether it was there.
bool remove_pane(Workspace& w, const std::string& pane_id) {
    return std::erase_if(w.panes, [&](const Pane& p) { return p.id == pane_id; }) > 0;
}

}  // namespace

// The pointer leads into the workspace list and holds only until a workspace is added or erased.
// An unknown id gives null.
Workspace* AppState::workspace_mut(const std::string& workspace_id) {
    for (auto& w : persisted().workspaces)
        if (w.id == workspace_id) return &w;
    return nullptr;
}

const Workspace* AppState::find_workspace(const std::string& workspace_id) const {
    for (const auto& w : workspaces())
        if (w.id == workspace_id) return &w;
    return nullptr;
}

// Searches parked workspaces too, and takes pane ids to be unique across all of them. The pointer
// holds until the pane list around it changes.
Pane* AppState::pane_mut(const std::string& pane_id) {
    for (auto& w : persisted().workspaces)
        for (auto& p : w.panes)
            if (p.id == pane_id) return &p;
    return nullptr;
}

// Covers the whole state rather than one pane, so callers first put their new pane in place and
// then call this.
void AppState::ensure_terminals() {
    if (shells_) shells_->start_missing_shells(*this);
}

void AppState::refresh_pane_cwds() {
    if (shells_) shells_->refresh_pane_cwds(*this);
}

void AppState::kill_shells_of(const Workspace& workspace) {
    if (!shells_) return;
    std::vector<std::string> ids;
    for (const auto& p : workspace.panes) ids.push_back(p.id);
    shells_->kill_shells(ids);
}

// ---- workspaces ----

namespace {

// A new workspace named after the count of all workspaces, with one pane.
Workspace make_numbered_workspace(std::size_t existing, const std::string& window_id, bool auto_color) {
    // With two workspaces the next is "Workspace 3". After one of three is deleted the count gives
    // "Workspace 3" again, so names can repeat and lookups go by id.
    Workspace w = new_workspace_record("Workspace " + std::to_string(existing + 1), window_id);
    Pane pane = new_pane_record(auto_color, w.panes);
    // The id is read before the pane is moved into the list.
    w.active_pane_id = pane.id;
    w.panes.push_back(std::move(pane));
    return w;
}

}  // namespace

void AppState::new_workspace() {
    auto& list = persisted().workspaces;
    list.push_back(
        make_numbered_workspace(list.size(), current_window, store.settings.workspaces.auto_color));
    const std::string id = list.back().id;
    ensure_terminals();
    // Also closes the settings and the popover, asks for focus and schedules the save, which is
    // why no save follows here.
    select_workspace(id);
}

void AppState::new_workspace_in_window(const std::string& window_id) {
    auto& list = persisted().workspaces;
    list.push_back(make_numbered_workspace(list.size(), window_id, store.settings.workspaces.auto_color));
    const std::string id = list.back().id;
    ensure_terminals();
    // Sets the active entry directly instead of through select_workspace, which works on the
    // current window and would close its settings and move the focus.
    persisted().active_by_window[window_id] = id;
    schedule_save();
}

void AppState::delete_workspace(const std::string& workspace_id) {
    if (const Workspace* w = workspace_mut(workspace_id)) {
        // The workspace's pane list names the shells to kill and the folders to forget, so both
        // are done before the workspace is erased.
        kill_shells_of(*w);
        for (const auto& p : w->panes) store.pane_cwds.erase(p.id);
    }
    std::erase_if(persisted().workspaces, [&](const Workspace& w) { return w.id == workspace_id; });
    // Must follow the erase, so that no window is left pointing at the deleted workspace.
    fix_active_workspaces();
    schedule_save();
}

void AppState::rename_workspace(const std::string& workspace_id, const std::string& text) {
    // Cut, then trimmed: a name never ends in a blank that the cut left there.
    const std::string name = trim_unicode(take_chars(text, kNameMaxChars));
    // A blank text keeps the old name, whereas rename_pane stores it.
    if (name.empty()) return;
    Workspace* w = workspace_mut(workspace_id);
    if (!w) return;
    w->name = name;
    schedule_save();
}

void AppState::select_workspace(const std::string& workspace_id) {
    // The callers only offer workspaces of the current window.
    persisted().active_by_window[current_window] = workspace_id;
    settings_open[current_window] = false;
    popover.reset();
    // A workspace without an active pane leaves any earlier focus request as it was.
    if (const Workspace* w = find_workspace(workspace_id); w && w->active_pane_id)
        focus_request = w->active_pane_id;
    schedule_save();
}

void AppState::set_workspace_folder(const std::string& workspace_id, const std::string& folder) {
    Workspace* w = workspace_mut(workspace_id);
    if (!w) return;
    w->folder = folder;
    schedule_save();
}

void AppState::move_workspace_to_window(const std::string& workspace_id, const std::string& window_id) {
    Workspace* w = workspace_mut(workspace_id);
    if (!w || w->window_id == window_id) return;
    // The new window id has to be set before the active entries are fixed, so that the old window
    // no longer counts this workspace as its own. If window A holds workspaces 1 and 2 and shows
    // 1, moving 1 to B makes A show 2, and the line after the fix makes B show 1.
    w->window_id = window_id;
    popover.reset();
    fix_active_workspaces();  // the window it left falls back to its first workspace
    persisted().active_by_window[window_id] = workspace_id;
    focus_request = w->active_pane_id;  // its shells keep running
    schedule_save();
}

std::string AppState::move_workspace_to_new_window(const std::string& workspace_id) {
    std::string id = next_window_id();
    // Registered before the move, so the window is known by the time a workspace belongs to it.
    register_window(id);
    move_workspace_to_window(workspace_id, id);
    return id;
}

void AppState::set_parked(const std::string& workspace_id, bool parked) {
    if (parked) {
        // Remember where every shell is before any of them stops.
        refresh_pane_cwds();
        if (Workspace* w = workspace_mut(workspace_id)) {
            kill_shells_of(*w);
            // This flag keeps the shells stopped: start_missing_shells passes over parked
            // workspaces, whoever calls it next.
            w->parked = true;
        }
    } else {
        // Cleared before the shells are started, since the host would still skip a parked
        // workspace. The start covers missing shells in other unparked workspaces too.
        if (Workspace* w = workspace_mut(workspace_id)) w->parked = false;
        ensure_terminals();
    }
    schedule_save();
}

void AppState::set_split(const std::string& workspace_id, double ratio) {
    if (std::isnan(ratio)) return;  // no ratio to keep; a NaN would be saved as nothing anyway
    Workspace* w = workspace_mut(workspace_id);
    if (!w) return;
    // An infinite ratio ends at one of the limits. A NaN would pass through the clamp unchanged,
    // as its comparisons are all false.
    w->split = std::clamp(ratio, kMinSplit, kMaxSplit);
    schedule_save();
}

void AppState::clear_split(const std::string& workspace_id) {
    Workspace* w = workspace_mut(workspace_id);
    if (!w) return;
    w->split.reset();
    schedule_save();
}

void AppState::set_layout(const std::string& workspace_id, LayoutKind layout) {
    // Done before the lookup, so the picker closes even when the workspace is gone.
    close_popover();
    Workspace* w = workspace_mut(workspace_id);
    if (!w) return;
    w->layout = layout;
    w->split.reset();  // the new layout starts from its own division
    schedule_save();
}

// ---- panes ----

void AppState::new_terminal() {
    auto id = active_workspace_id(current_window);
    if (!id) return;
    Workspace* w = workspace_mut(*id);
    // A parked workspace gets no new pane, as its shell would not be started.
    if (!w || w->parked) return;
    Pane pane = new_pane_record(store.settings.workspaces.auto_color, w->panes);
    // Copied because the pane is moved into the list on the next line and its id is needed three
    // more times.
    const std::string pane_id = pane.id;
    w->panes.push_back(std::move(pane));
    w->active_pane_id = pane_id;
    ensure_terminals();
    focus_request = pane_id;
    schedule_save();
}

void AppState::close_pane(const std::string& pane_id) {
    // Killed first, so that if the end of this shell is reported later, pane_exited finds no
    // running shell and does nothing.
    if (shells_) shells_->kill_shells({pane_id});
    store.pane_cwds.erase(pane_id);
    for (auto& w : persisted().workspaces) {
        if (!remove_pane(w, pane_id)) continue;
        // Falls back to the last pane left: with panes a, b and c, closing an active b makes c
        // active, and closing c then makes a active. Closing a pane that was not active changes
        // nothing here.
        if (w.active_pane_id == pane_id)
            w.active_pane_id = w.panes.empty() ? std::nullopt : std::optional(w.panes.back().id);
    }
    request_focus_on_active_pane(current_window);
    schedule_save();
}

void AppState::pane_exited(const std::string& pane_id) {
    // A shell stopped by parking, closing or deleting has no entry any more:
    // its pane stays.
    if (!shells_ || !shells_->has_shell(pane_id)) return;
    // Closed, or held with its name, note and colour, by how the shell ended.
    shells_->shell_ended(*this, pane_id);
}

void ShellHost::shell_ended(AppState& state, const std::string& pane_id) {
    // Leads back into the calling state, where close_pane asks this host to drop the shell and
    // then removes the pane.
    state.close_pane(pane_id);
}

void AppState::restart_shell(const std::string& pane_id) {
    // A refusal, such as for a shell that already runs, ends here without a signal or a focus
    // change. Nothing is saved after a restart, because the stored pane stays the same.
    if (!shells_ || !shells_->restart_shell(*this, pane_id)) return;
    emit terminal_replaced(pane_id);
    focus_request = pane_id;
    notify();
}

void AppState::retry_shell(const std::string& pane_id) {
    if (!shells_ || shells_->has_shell(pane_id)) return;
    // The signal is sent only when a shell now runs, but the focus request and the redraw follow
    // either way, so a repeated failure still leaves the user on this pane.
    if (shells_->retry_shell(*this, pane_id)) emit terminal_replaced(pane_id);
    focus_request = pane_id;
    notify();
}

void AppState::start_idle_shells() {
    if (shells_) shells_->start_idle_shells(*this);
}

// Marks the pane inside its own workspace and leaves alone which workspace the window shows;
// focus_pane changes both.
void AppState::set_active_pane(const std::string& pane_id) {
    for (auto& w : persisted().workspaces) {
        if (has_pane(w, pane_id)) {
            // Focus coming back to the active pane (every start, every window activation)
            // changes nothing stored: the panes are drawn again (the focus shows), the
            // store is not written.
            if (w.active_pane_id == pane_id) {
                notify();
                return;
            }
            w.active_pane_id = pane_id;
            break;
        }
    }
    schedule_save();
}

void AppState::focus_pane(const std::string& pane_id) {
    auto& list = persisted().workspaces;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const Workspace& w) { return has_pane(w, pane_id); });
    if (it == list.end()) return;
    // Uses the window that owns the workspace, which need not be the current one. Its settings are
    // closed below, as they would otherwise stay in front of the pane.
    persisted().active_by_window[it->window_id] = it->id;
    it->active_pane_id = pane_id;
    settings_open[it->window_id] = false;
    focus_request = pane_id;
    schedule_save();
}

void AppState::swap_panes(const std::string& pane_a, const std::string& pane_b) {
    for (auto& w : persisted().workspaces) {
        auto find = [&](const std::string& id) {
            return std::find_if(w.panes.begin(), w.panes.end(), [&](const Pane& p) { return p.id == id; });
        };
        auto a = find(pane_a), b = find(pane_b);
        // Both panes must be in the same workspace; a pair split over two is left as it is.
        if (a == w.panes.end() || b == w.panes.end()) continue;
        // Whole panes trade places, so a, b, c becomes c, b, a when a and c are swapped. The
        // active pane is known by id and stays active in its new place.
        std::iter_swap(a, b);
        break;
    }
    schedule_save();
}

void AppState::move_pane(const std::string& pane_id, const std::string& workspace_id) {
    auto& list = persisted().workspaces;
    auto source =
        std::find_if(list.begin(), list.end(), [&](const Workspace& w) { return has_pane(w, pane_id); });
    if (source == list.end() || source->id == workspace_id) return;
    Workspace* target = workspace_mut(workspace_id);
    // Moving into a parked workspace is refused, because the pane's shell keeps running and parked
    // workspaces have none.
    if (!target || target->parked) return;
    auto it = std::find_if(source->panes.begin(), source->panes.end(),
                           [&](const Pane& p) { return p.id == pane_id; });
    // Taken out before the erase ends the iterator. The workspace list itself does not change
    // here, so source and target both stay valid.
    Pane pane = std::move(*it);
    source->panes.erase(it);
    // Here the first remaining pane takes over, unlike in close_pane, which picks the last.
    if (source->active_pane_id == pane_id)
        source->active_pane_id =
            source->panes.empty() ? std::nullopt : std::optional(source->panes.front().id);
    target->panes.push_back(std::move(pane));
    target->active_pane_id = pane_id;  // the same shell runs on in its new workspace
    schedule_save();
}

void AppState::rename_pane(const std::string& pane_id, const std::string& text) {
    Pane* p = pane_mut(pane_id);
    if (!p) return;
    // Cut, then trimmed (a name never ends in a blank), and an empty name is stored too.
    p->name = trim_unicode(take_chars(text, kNameMaxChars));
    schedule_save();
}

void AppState::set_pane_note(const std::string& pane_id, const std::string& text) {
    Pane* p = pane_mut(pane_id);
    if (!p) return;
    // Cut to the limit but not trimmed, so blanks at either end of a note are kept.
    p->note = take_chars(text, kNoteMaxChars);
    schedule_save();
}

void AppState::set_pane_color(const std::string& pane_id, std::optional<PaneColor> color) {
    Pane* p = pane_mut(pane_id);
    if (!p) return;
    // An empty optional takes the colour away.
    p->color = color;
    schedule_save();
}

}  // namespace korvid
