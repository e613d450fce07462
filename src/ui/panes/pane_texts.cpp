/*
 * Builds the strings the user reads from pane, update and store records. Each function works from
 * its arguments alone and keeps no state, so calls may come in any order. The three store texts
 * pass their paths through one helper that shortens those under the home folder.
 */
#include "ui/panes/pane_texts.h"

#include <map>

namespace korvid {
namespace {

// A fixed ASCII set, so the locale has no say and the negative chars of UTF-8 text are harmless; a
// no-break space does not count.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

bool is_blank(std::string_view text) {
    for (char c : text)
        if (!is_space(c)) return false;
    // An empty text skips the loop and counts as blank.
    return true;
}

std::string shown_pane_title(const Pane& pane, std::size_t index) {
    // The name comes back untrimmed: blanks round a real name stay.
    if (!is_blank(pane.name)) return pane.name;
    return "Terminal " + std::to_string(index + 1);
}

std::string note_first_line(std::string_view note) {
    const auto lf = note.find('\n');
    // With no line feed the whole note is the line, a trailing carriage return included.
    if (lf == std::string_view::npos) return std::string(note);
    std::string_view line = note.substr(0, lf);
    // "a\r\nb" gives "a"; the empty check keeps back() off a note that starts with a line feed.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return std::string(line);
}

std::string launch_label(std::size_t pane_count) {
    return "Launch " + std::to_string(pane_count) + (pane_count == 1 ? " terminal" : " terminals");
}

std::optional<std::string> update_banner_text(const UpdateStatus& status, UpdateRoute route) {
    if (const auto* a = status.get<UpdateStatus::Available>()) {
        std::string text = "korvid " + a->version + " is available.";
        if (route == UpdateRoute::Elsewhere) {
            text += ' ';
            text += kUpdateElsewhereHint;
        }
        return text;
    }
    if (const auto* d = status.get<UpdateStatus::Downloading>())
        return "Downloading the update: " + std::to_string(d->percent) + "%";
    if (const auto* f = status.get<UpdateStatus::Failed>()) return "The update did not work: " + f->message;
    return std::nullopt;
}

namespace {

// A path with the home folder written "~".
std::string short_path(const std::filesystem::path& path, std::string_view home) {
    std::string file = path.string();
    while (home.size() > 1 && home.ends_with('/')) home.remove_suffix(1);
    // The strict size test keeps the index below in range, and the slash test stops at a folder
    // boundary: with home "/home/u", "/home/u/a" becomes "~/a", while "/home/u2/a" and "/home/u"
    // itself stay whole.
    if (!home.empty() && home != "/" && file.size() > home.size() && file.starts_with(home) &&
        file[home.size()] == '/')
        file = "~" + file.substr(home.size());
    return file;
}

}  // namespace

std::string store_notice_text(const SaveBlock& block, std::string_view home) {
    // The reason runs on from the path, so it must read as a predicate.
    std::string text = short_path(block.file, home) + " " + block.reason + ", so korvid leaves it untouched.";
    if (!block.detail.empty()) text += " Reading it failed: " + block.detail + ".";
    return text;
}

std::string save_failure_text(const SaveFailure& failure, std::string_view home) {
    std::string text = short_path(failure.file, home);
    if (failure.link_target) text += " (a link to " + short_path(*failure.link_target, home) + ")";
    return text + " could not be written: " + failure.reason + ". korvid tries again with every change.";
}

std::string moved_aside_text(const MovedAside& moved, std::string_view home) {
    std::string text = "The damaged file " + short_path(moved.file, home) + " is now " +
                       short_path(moved.now, home) + ", and korvid started afresh.";
    if (!moved.why.empty()) text += " Reading it failed: " + moved.why + ".";
    return text;
}

std::string shortcut_hint(char letter) {
    return std::string("Ctrl+Shift+") + letter;
}

std::optional<std::string> parked_pane_folder(const std::map<std::string, std::string>& pane_folders,
                                              const Workspace& workspace, const std::string& pane_id) {
    // An entry wins even when its folder is empty.
    if (auto it = pane_folders.find(pane_id); it != pane_folders.end()) return it->second;
    if (!workspace.folder.empty()) return workspace.folder;
    return std::nullopt;
}

}  // namespace korvid
