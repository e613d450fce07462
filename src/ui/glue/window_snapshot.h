#pragma once
// WindowSnapshot: everything one main window shows, gathered by the window's
// root view at every render and handed to the sidebar and the pane grid.
// Every field is a copy or a new handle; nothing refers into AppState, so the
// views may keep parts of it in their callbacks.

#include <QPointer>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/enums.h"
#include "model/settings.h"
#include "model/store_data.h"
#include "model/store_file.h"
#include "resources/sampler.h"
#include "state/ui_modes.h"
#include "state/update_state.h"

namespace korvid {

class TextInput;
class TerminalView;

// The workspace rename field of a window, while an inline edit belongs to it.
// `input` is set only for EditTarget::RenameWorkspace.
struct RenameEditor {
    EditTarget target;
    QPointer<TextInput> input;
};

// The window root's pane-editor state: the edited pane and its two fields.
struct PaneEditorInputs {
    std::string pane_id;
    QPointer<TextInput> name;
    QPointer<TextInput> note;
};

struct WindowSnapshot {
    // The window's active workspace (a copy); none when there is none.
    std::optional<Workspace> active_workspace;
    std::optional<RenameEditor> rename_editor;
    // The open popover when it belongs to this window.
    std::optional<Popover> popover;
    std::string window_id;
    std::vector<std::string> open_windows;
    // Every workspace of this window, in store order (copies).
    std::vector<Workspace> window_workspaces;
    Settings settings;
    // The resource feed's history, oldest first.
    std::vector<ResourceSample> resource_history;
    std::optional<PaneEditorInputs> pane_editor;
    UpdateStatus update_status;
    // What the update's "Download" would do in this run; none offered where it would do nothing.
    UpdateRoute update_route = UpdateRoute::Install;
    // Only for a parked active workspace: pane id -> the folder its terminal
    // starts in again (invalid UTF-8 replaced); empty otherwise.
    std::map<std::string, std::string> pane_folders;
    // The running terminals of the active workspace's panes: pane id -> its view.
    std::map<std::string, QPointer<TerminalView>> terminal_views;
    // The active workspace's panes that have no terminal and say why in their body:
    // pane id -> that text.
    std::map<std::string, std::string> pane_notices;
    // Panes whose terminal holds this window's keyboard focus (at most one).
    std::set<std::string> focused_panes;
    // The settings page's text fields by field id ("shell", "start_directory", "custom_font").
    std::map<std::string, QPointer<TextInput>> settings_inputs;
    float viewport_height = 0;
    // True only in the first open main window (or anywhere while none is open).
    bool show_update_banner = false;
    // Set when this run saves nothing: the store korvid leaves untouched, and why.
    std::optional<SaveBlock> save_block;
    // Set while saves fail: the store and why the last save failed.
    std::optional<SaveFailure> save_failure;
    // Set until closed: the damaged store start-up moved aside, and where it is now.
    std::optional<MovedAside> moved_aside;
    bool sidebar_hidden = false;
    bool settings_open = false;
    bool parked_expanded = false;
    NetworkUnit network_unit = NetworkUnit::Bytes;
    bool confirm_reset = false;
    std::uint8_t settings_section = 0;
};

class AppState;

// The part of a window's snapshot that comes from the state alone: everything but the
// window's own text fields, terminal views, focus and viewport height.
WindowSnapshot snapshot_from_state(AppState& state, const std::string& window_id);

}  // namespace korvid
