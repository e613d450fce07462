#pragma once
// Rules for text going into the terminal: typed and pasted text, find queries and
// dropped file names. All texts are UTF-8 byte strings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vt/regex.h"

namespace korvid {

inline constexpr std::string_view BRACKETED_PASTE_START = "\x1b[200~";
inline constexpr std::string_view BRACKETED_PASTE_END = "\x1b[201~";

// CR LF becomes CR, then every remaining LF becomes CR: what Enter would have sent.
std::string newlines_to_cr(std::string_view text);

// The bytes a paste sends: newlines turned into CR and, in bracketed-paste mode, the text
// wrapped in the start and end markers. Every ESC is removed from bracketed text so that no
// crafted paste can end the bracket early (or rebuild an end marker out of pieces). Empty
// text gives nothing at all.
std::string paste_bytes(std::string_view text, bool bracketed);

// Drops every C0 and C1 control character (U+0000..U+001F, U+007F..U+009F), tab, CR and
// LF included.
std::string strip_controls(std::string_view text);

// A find query turned into a regular expression that matches it literally, and whether
// the search ignores case (it does unless the query holds an upper-case letter).
struct FindPattern {
    std::string pattern;
    bool ignore_case = true;
};
FindPattern find_pattern(std::string_view query);
// The compiled search for a find query; none for an empty query or one that does not compile.
std::optional<vt::Regex> compile_find_query(std::string_view query);

// The selection's text as a seed for the find query: one line of 1..100 characters.
std::optional<std::string> find_seed_from_selection(const std::optional<std::string>& selection);
// The clipboard's first line (a CR before the first LF removed) without control characters.
std::string clipboard_line_for_find(std::string_view clipboard);
// Removes the last UTF-8 character of the text; nothing when it is empty.
void remove_last_char(std::string& text);

// A file name quoted so that a POSIX shell reads it as exactly one word. Plain names pass
// unchanged; names with control characters or bytes that are not UTF-8 use $'...' with
// \xNN escapes; all others are single-quoted.
std::string quote_path(std::string_view path);
std::vector<std::string> quote_paths(const std::vector<std::string>& paths);
// What a drop of these files pastes: the quoted names joined by spaces, then one space.
// Empty for no files.
std::string drop_text(const std::vector<std::string>& paths);

}  // namespace korvid
