#pragma once
// Links under the pointer: OSC 8 hyperlinks attached to cells, else URLs written as plain
// text on the logical (wrapped) line around the pointer.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace korvid
