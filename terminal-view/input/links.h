#pragma once
// Links under the pointer: OSC 8 hyperlinks attached to cells, else URLs written as plain
// text on the logical (wrapped) line around the pointer.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "vt/emulator.h"

namespace korvid {

// Whether a URI may be handed to the desktop's opener: http, https or mailto (ASCII case
// ignored). Anything else (file://, ftp://, custom schemes) is never opened from a click.
bool is_openable_uri(std::string_view uri);

struct TextUrl {
    std::string text;  // UTF-8; "www." URLs carry an "https://" prefix
    size_t first = 0;  // index of the URL's first character
    size_t last = 0;   // index of its last character (inclusive)
    friend bool operator==(const TextUrl&, const TextUrl&) = default;
};

// The plain-text URL that covers index `pointer` of a line of characters, if any.
std::optional<TextUrl> find_text_url(std::u32string_view line, size_t pointer);

// A link under a grid point: its URI and the grid range it covers (inclusive; a text URL
// may span the rows of a wrapped line).
struct LinkAt {
    std::string uri;
    vt::Point start;
    vt::Point end;
    // Whether a click may open it (is_openable_uri). OSC 8 links are only found when
    // openable; text URLs of other schemes are found and underlined but never opened.
    bool openable = false;
    friend bool operator==(const LinkAt&, const LinkAt&) = default;
};

// The link at (line, column): an OSC 8 hyperlink of that cell (extended along the row),
// else a plain-text URL on the logical line around it (at most 8 wrapped rows up and
// down). Call with the emulator lock held.
std::optional<LinkAt> link_at(const vt::Emulator& grid, uint32_t column, int32_t line);

// Whether the cell at (line, column) carries a hyperlink whose URI is exactly `uri`.
bool same_hyperlink_at(const vt::Emulator& grid, int32_t line, uint32_t column, std::string_view uri);

}  // namespace korvid
