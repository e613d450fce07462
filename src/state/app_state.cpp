// AppState: construction, windows, UI modes and saving.

#include "state/app_state.h"

#include <algorithm>

#include "state/ids.h"

namespace korvid {

// Each member moves a different part out of loaded, so the body must use moved_aside_ and store,
// not the emptied parameter.
AppState::AppState(LoadedStore loaded, std::filesystem::path state_dir, QObject* parent)
    : Entity(parent),
      store(std::move(loaded.data)),
      saver_(std::move(state_dir), std::move(loaded.save_blocked), loaded.save_blocked_reported),
      moved_aside_(std::move(loaded.moved_aside)) {
    // The store made in place of a damaged one keeps its permission bits.
    if (moved_aside_) saver_.set_first_mode(moved_aside_->mode);
    // A store with no workspace section and one with an empty list are both treated as a fresh
    // start.
    if (!store.workspaces || store.workspaces->workspaces.empty()) {
        // A fresh start: one workspace with one pane in the first colour,
        // whatever the auto-colour setting says.
        Workspace first = new_workspace_record("Workspace 1", "main");
        Pane pane;
        pane.id = new_id("p");
        pane.color = PaneColor::Cyan;
        // The pane's id is copied before the pane is moved into the list; the workspace's id below
        // is likewise read before its move.
        first.active_pane_id = pane.id;
        first.panes.push_back(std::move(pane));
        PersistedWorkspaces fresh;
        fresh.active_by_window["main"] = first.id;
        fresh.workspaces.push_back(std::move(first));
        store.workspaces = std::move(fresh);
    }
    // Focus is looked up through the active workspace, so the active entries are settled first.
    fix_active_workspaces();
    request_focus_on_active_pane("main");
}

AppState::AppState(QObject* parent) : AppState(load_store(), state_dir(), parent) {}

AppState::~AppState() = default;

// For writers: creates the empty section on demand, so a call can change the store. Readers use
// workspaces(), which leaves it absent.
PersistedWorkspaces& AppState::persisted() {
    if (!store.workspaces) store.workspaces.emplace();
    return *store.workspaces;
}

const std::vector<Workspace>& AppState::workspaces() const {
    // A static empty list lets the function return a reference that stays valid when the store has
    // no section.
    static const std::vector<Workspace> none;
    return store.workspaces ? store.workspaces->workspaces : none;
}

// ---- windows ----

std::vector<std::string> AppState::window_ids() const {
    std::set<std::string> ids;  // byte order
    for (const auto& w : workspaces()) ids.insert(w.window_id);
    if (ids.empty()) return {"main"};
    std::vector<std::string> out;
    // erase reports whether "main" was there, and also keeps it from being listed twice.
    // Workspaces in w2, main and w10 give main, w10, w2, because byte order puts "w10" before
    // "w2".
    if (ids.erase("main")) out.push_back("main");
    out.insert(out.end(), ids.begin(), ids.end());
    return out;
}

std::string AppState::next_window_id() const {
    // With main, w2 and w4 open, the answer is w3: a number is free again once its window has
    // closed.
    for (int n = 2;; ++n) {
        std::string id = "w" + std::to_string(n);
        if (std::find(open_windows.begin(), open_windows.end(), id) == open_windows.end()) return id;
    }
}

void AppState::register_window(const std::string& window_id) {
    if (std::find(open_windows.begin(), open_windows.end(), window_id) == open_windows.end())
        open_windows.push_back(window_id);
}

bool AppState::window_closed(const std::string& window_id) {
    std::erase(open_windows, window_id);
    settings_open.erase(window_id);
    sidebar_hidden.erase(window_id);
    // A popover or an inline editor of the closed window would otherwise stay
    // open with nothing showing it, and turn up in whichever window came next.
    if (popover && popover_window == window_id) {
        popover.reset();
        popover_window.clear();
    }
    if (editing && editing_window == window_id) {
        editing.reset();
        editing_window.clear();
    }
    // While quitting, the workspaces keep their window so it reopens next time.
    if (quitting || open_windows.empty()) return !open_windows.empty();
    // The list cannot be empty here, because the return above has taken that case.
    const std::string target = open_windows.front();
    for (auto& w : persisted().workspaces)
        if (w.window_id == window_id) w.window_id = target;
    // A target window that had no workspace gets an active one here; a choice that is still valid
    // stays.
    fix_active_workspaces();
    schedule_save();
    return true;
}

void AppState::remember_bounds(bool is_pop_out, const std::string& key, const WindowBounds& bounds) {
    BoundsMap& map = is_pop_out ? store.widget_bounds : store.window_bounds;
    auto it = map.find(key);
    if (it != map.end() && it->second == bounds) return;  // a NaN never compares equal
    map.insert_or_assign(key, bounds);
    schedule_save_quietly();  // nothing on screen shows these
}

// The stored choice counts only while that workspace exists and is still in this window. Otherwise
// the window's first workspace in list order stands in, and a window without workspaces gives
// nullopt.
std::optional<std::string> AppState::active_workspace_id(const std::string& window_id) const {
    const auto& list = workspaces();
    if (store.workspaces) {
        const auto& active = store.workspaces->active_by_window;
        if (auto it = active.find(window_id); it != active.end()) {
            for (const auto& w : list)
                if (w.id == it->second && w.window_id == window_id) return w.id;
        }
    }
    for (const auto& w : list)
        if (w.window_id == window_id) return w.id;
    return std::nullopt;
}

// Writes the resolved answer back for each window that has a workspace. Entries that are already
// valid keep their value, so repeated calls change nothing more.
void AppState::fix_active_workspaces() {
    std::set<std::string> windows;
    for (const auto& w : workspaces()) windows.insert(w.window_id);
    for (const auto& window : windows)
        if (auto id = active_workspace_id(window)) persisted().active_by_window[window] = *id;
}

// When there is no active pane, an earlier focus request is left as it was.
void AppState::request_focus_on_active_pane(const std::string& window_id) {
    auto id = active_workspace_id(window_id);
    if (!id) return;
    const Workspace* w = find_workspace(*id);
    if (w && w->active_pane_id) focus_request = w->active_pane_id;
}

// ---- UI modes ----

void AppState::begin_edit(EditTarget target) {
    // An editor and a popover replace each other: this drops the popover, and toggle_popover drops
    // the editor. The window is recorded so that window_closed can clear the mode with it.
    popover.reset();
    editing_window = current_window;
    editing = std::move(target);
    notify();
}

void AppState::toggle_popover(Popover wanted) {
    editing.reset();
    popover_window = current_window;
    // The same popover closes (wherever it is shown); any other replaces it.
    const bool same = popover && popover->kind == wanted.kind &&
                      (wanted.kind == Popover::Kind::LayoutPicker || popover->workspace_id == wanted.workspace_id);
    // A layout picker matches whatever its workspace: one open for workspace A closes when toggled
    // for B. For another kind, a different workspace_id replaces the popover instead of closing
    // it.
    if (same)
        popover.reset();
    else
        popover = std::move(wanted);
    notify();
}

void AppState::open_popover(Popover wanted) {
    popover_window = current_window;
    popover = std::move(wanted);
    notify();
}

void AppState::close_popover() {
    if (!popover) return;
    popover.reset();
    notify();
}

void AppState::end_edit(bool refocus) {
    editing.reset();
    if (refocus) request_focus_on_active_pane(current_window);
    notify();
}

void AppState::toggle_sidebar() {
    // erase returns 0 when the window was not in the set, meaning its sidebar was shown, and only
    // then is the id inserted.
    if (!sidebar_hidden.erase(current_window)) sidebar_hidden.insert(current_window);
    notify();
}

void AppState::toggle_settings() {
    // A window without an entry gets false from the map, so its first toggle opens the page.
    bool& open = settings_open[current_window];
    open = !open;
    notify();
}

// ---- saving ----

void AppState::schedule_save() {
    notify();
    schedule_save_quietly();
}

void AppState::schedule_save_quietly() {
    // The store is read when the task runs, not now, so changes made during the delay are part of
    // the same save.
    save_task = debounced_save(this, [this] { save(); });
}

void AppState::save() {
    // This must be a copy: failure() returns a reference into the saver, which save_now may
    // change. Two equal failures in a row do not notify again.
    const std::optional<SaveFailure> before = saver_.failure();
    saver_.save_now(store);
    if (saver_.failure() != before) notify();
}

void AppState::dismiss_moved_aside() {
    if (!moved_aside_) return;
    moved_aside_.reset();
    notify();
}

}  // namespace korvid
