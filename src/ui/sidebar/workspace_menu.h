#pragma once
// The row menu of a workspace (folder, rename, park or launch, move, delete)
// and the delete confirmation that replaces it, built into a popover panel.

#include <QPointer>
#include <functional>
#include <string>

#include "model/store_data.h"
#include "state/ui_modes.h"
#include "theme/theme.h"

class QWidget;

namespace korvid {

class AppState;
class PopoverPanel;

// Opens a main window for the id; returns whether it opened.
using MainWindowOpener = std::function<bool(AppState&, const std::string& window_id)>;

// "New window": moves the workspace to a new window and opens it. When the
// window cannot open, the new id is forgotten and the workspace goes back to
// the window it came from, so it is never left in a window that does not exist.
// Returns the new window's id, or empty when it did not open.
std::string move_workspace_to_new_window(AppState& state, const std::string& workspace_id,
                                         const MainWindowOpener& open_window);

// Fills the panel (emptied first) with the menu or the confirmation of the workspace.
// start_folder: where new terminals of a workspace without a folder start when it is
// not the home folder (empty: the home folder).
void build_workspace_menu(PopoverPanel& panel, const Popover& popover, const Workspace& workspace,
                          const std::string& start_folder, const std::string& window_id,
                          const std::vector<std::string>& open_windows, const Theme& theme, AppState& state,
                          const MainWindowOpener& open_window);

}  // namespace korvid
