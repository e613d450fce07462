#pragma once
// Building the one application state at start-up, and taking it down at quit.

#include "core/task.h"
#include "model/store_data.h"
#include "model/store_file.h"
#include "terminal-view/emulator/terminal_config.h"

#include <QObject>
#include <filesystem>
#include <functional>

namespace korvid {

// Gives every workspace and every pane whose id was already used earlier in the list
// a fresh id, so that a hand-edited or damaged store cannot put one terminal in two
// places. A renamed pane keeps its remembered folder and, in its own workspace, its
// place as the active pane.
void give_fresh_ids_to_duplicates(StoreData& data);

class AppState;
class LiveTerminals;

// How often the working folders of the shells are read.
inline constexpr int kPaneCwdPollMs = 5000;

class ResourceFeed;

// The shared resource sampler, sampling every `interval_ms`.
ResourceFeed* new_resource_feed_entity(uint32_t interval_ms, QObject* parent);

// The application state of a start-up (the store already loaded from `state_dir`):
// duplicate ids mended, "Workspace 1" made when there is none, the resource feed,
// the active workspace of every window, a shell for every pane of every workspace
// that is not parked, focus on the active pane of "main", and the folder poll.
// The list of open windows starts empty: each main window registers when it opens.
AppState* create_app_state(LoadedStore loaded, const std::filesystem::path& state_dir,
                           std::function<TerminalConfig(const TerminalSettings&)> make_config,
                           QObject* parent = nullptr);

// The working-folder poll: every `interval_ms` reads, off the UI thread, the folder of
// each shell that never reported one, merges those and then the reported folders into
// the remembered ones and, when something changed, saves without a notify.
Task start_pane_cwd_poll(AppState& state, LiveTerminals& shells, int interval_ms = kPaneCwdPollMs);

// At quit: brings the remembered folders up to date, stops every shell and writes the
// store at once.
void shutdown_app_state(AppState& state);

}  // namespace korvid
