/*
 * Builds the application state from a loaded store, keeps its remembered pane folders current
 * while it runs, and takes it down at quit. Duplicate ids are mended before the state exists,
 * because its lookups go by id. Then the shell host is set, the shells are started and the folder
 * poll begins. The poll reads folders in the background and merges them in the reply, while
 * shutdown refreshes them a last time before it kills the shells and saves.
 */
#include "state/construction.h"

#include "resources/resource_feed.h"
#include "shell/pane_cwds.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "state/live_terminals.h"

#include <QPointer>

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
        // The first holder in list order keeps its id; only later ones are renamed.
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
            // try_emplace keeps the first new id when the same old id is renamed more than once in
            // this workspace.
            renamed.try_emplace(old, p.id);
            if (auto it = data.pane_cwds.find(old); it != data.pane_cwds.end()) {
                // The folder is copied, not moved, because the pane that keeps the old id still
                // needs its entry.
                data.pane_cwds.insert_or_assign(p.id, std::string(it->second));
            }
        }
        // The active pane follows its rename when no pane here keeps the old id.
        if (w.active_pane_id && renamed.contains(*w.active_pane_id)) {
            // If this workspace holds p1 twice and is the first to use it, one pane keeps p1 and
            // stays active. If an earlier workspace has p1, both are renamed and the first of them
            // becomes active.
            bool kept = false;
            for (const Pane& p : w.panes) kept = kept || p.id == *w.active_pane_id;
            if (!kept) w.active_pane_id = renamed.at(*w.active_pane_id);
        }
    }
}

ResourceFeed* new_resource_feed_entity(uint32_t interval_ms, QObject* parent) {
    return new ResourceFeed(interval_ms, parent);
}

AppState* create_app_state(LoadedStore loaded, const std::filesystem::path& state_dir,
                           std::function<TerminalConfig(const TerminalSettings&)> make_config,
                           QObject* parent) {
    give_fresh_ids_to_duplicates(loaded.data);
    auto* state = new AppState(std::move(loaded), state_dir, parent);
    state->resources = new_resource_feed_entity(state->store.settings.resources.interval_ms, state);
    // Removes the default "main" entry, so that only windows that really register are counted as
    // open.
    state->open_windows.clear();
    auto* shells =
        new LiveTerminals(QString::fromStdString(state_dir.string()), std::move(make_config), state);
    // The host has to be set before ensure_terminals, which starts shells through it.
    state->set_shell_host(shells);
    state->ensure_terminals();
    state->poll_task = start_pane_cwd_poll(*state, *shells);
    return state;
}

Task start_pane_cwd_poll(AppState& state, LiveTerminals& shells, int interval_ms) {
    // Guarded pointers, because a tick or a reply may come after either object is gone.
    QPointer<AppState> app(&state);
    QPointer<LiveTerminals> host(&shells);
    auto read = std::make_shared<Task>();  // the read under way; a newer one replaces it
    return Task::every(interval_ms, &state, [app, host, read] {
        if (!app || !host) return;
        std::vector<PanePid> pids = host->running_shell_pids();
        *read = run_in_background(
            app.data(), [pids = std::move(pids)] { return read_pane_cwds(pids); },
            [app, host](std::vector<PaneFolder> polled) {
                // Checked again, since either object may have been deleted during the background
                // read. A pane may have closed meanwhile too, which is why pane_exists looks at
                // the state as it is now.
                if (!app || !host) return;
                const auto pane_exists = [&](const std::string& id) { return app->pane_mut(id) != nullptr; };
                if (merge_pane_cwds(app->store.pane_cwds, polled, host->reported_pane_folders(),
                                    pane_exists)) {
                    app->schedule_save_quietly();
                }
            });
    });
}

// The folders are refreshed while the shells still run. The pending debounced save is cancelled
// because the direct save below covers its changes.
void shutdown_app_state(AppState& state) {
    state.refresh_pane_cwds();
    if (LiveTerminals* shells = live_terminals_of(state)) shells->kill_all();
    state.save_task.cancel();
    state.save();
}

}  // namespace korvid
