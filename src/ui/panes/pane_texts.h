#pragma once
// The texts the pane grid shows, as pure functions so they test without widgets.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model/store_data.h"
#include "model/store_file.h"
#include "state/update_state.h"

namespace korvid {

// The pane's name unless it is blank after trimming, else "Terminal {i + 1}".
std::string shown_pane_title(const Pane& pane, std::size_t index);

// The note up to its first line feed, without one carriage return before it.
std::string note_first_line(std::string_view note);

// Whether a text is empty after trimming white space at both ends.
bool is_blank(std::string_view text);

// "Launch {n} terminal" / "Launch {n} terminals".
std::string launch_label(std::size_t pane_count);

// What an offered update's texts add when nothing in this run can get it.
inline constexpr const char* kUpdateElsewhereHint = "Update it the way you installed korvid.";

// The update banner's text for a status, or none when the status shows no banner. An
// offer that this run cannot get (route Elsewhere) says how it is got.
std::optional<std::string> update_banner_text(const UpdateStatus& status,
                                              UpdateRoute route = UpdateRoute::Install);

// The notice of a run that saves nothing: its lead, and what follows it, naming the
// store file (the home folder written "~"), why korvid leaves it untouched and, for
// a damaged store, what reading it found.
inline constexpr const char* kStoreNoticeTitle = "Changes will not be saved.";
std::string store_notice_text(const SaveBlock& block, std::string_view home);

// The notice while saves fail: its lead, and what follows it, naming the store (and
// the file a link at it ends at) and the system's reason.
inline constexpr const char* kSaveFailedTitle = "Changes are not being saved:";
std::string save_failure_text(const SaveFailure& failure, std::string_view home);

// The notice of a damaged store moved aside at start-up: its lead, and what follows
// it, saying where the file is now and what reading it found.
inline constexpr const char* kMovedAsideTitle = "Your workspaces and settings could not be read.";
std::string moved_aside_text(const MovedAside& moved, std::string_view home);

// "Ctrl+Shift+{letter}".
std::string shortcut_hint(char letter);

// The folder a parked pane lists: its entry in `pane_folders`, else the
// workspace's folder text when not empty, else none.
std::optional<std::string> parked_pane_folder(const std::map<std::string, std::string>& pane_folders,
                                              const Workspace& workspace, const std::string& pane_id);

}  // namespace korvid
