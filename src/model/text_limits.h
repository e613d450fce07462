#pragma once
// Text limits of names and notes count characters (Unicode scalar values),
// never bytes, and trimming removes Unicode white space at both ends.

#include <cstddef>
#include <string>

namespace korvid {

// `text` without Unicode white space (the White_Space property) at either end.
std::string trim_unicode(const std::string& text);

// The first `max_chars` characters of UTF-8 `text`; a cut never splits a character.
std::string take_chars(const std::string& text, std::size_t max_chars);

// The number of characters in UTF-8 `text`.
std::size_t count_chars(const std::string& text);

}  // namespace korvid
