#pragma once
// The pure rules of the text field: motions over UTF-8 byte offsets, the
// line-break rules, and the conversions between UTF-8 byte offsets and the
// UTF-16 code units that input methods speak. Every position is a byte offset
// on a character boundary. Work is proportional to the distance moved (or to
// the text up to the offset, for the conversions), never more.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace korvid {

enum class VerticalDirection { Up, Down };

// The number of lines: one more than the LFs in text.
std::size_t count_lines(std::string_view text);
// After the last LF before cursor; 0 when none.
std::size_t line_start(std::string_view text, std::size_t cursor);
// The first LF at or after cursor; the length when none.
std::size_t line_end(std::string_view text, std::size_t cursor);
// Start of the extended grapheme cluster ending at cursor (0 at 0).
std::size_t prev_grapheme(std::string_view text, std::size_t cursor);
// End of the extended grapheme cluster starting at cursor (the length at the end).
std::size_t next_grapheme(std::string_view text, std::size_t cursor);
// Back over White_Space, then over non-White_Space.
std::size_t prev_word_start(std::string_view text, std::size_t cursor);
// Forward over White_Space, then over non-White_Space.
std::size_t next_word_end(std::string_view text, std::size_t cursor);
// To the same column (in characters) of the line above or below, clamped to that line's
// end; Up on the first line gives 0, Down on the last the length.
std::size_t vertical_move(std::string_view text, std::size_t cursor, VerticalDirection direction);

// Each CR and each LF becomes one space (CR LF gives two).
std::string to_single_line(std::string_view text);
// Each CR LF pair becomes one LF; lone CRs and LFs stay.
std::string join_crlf(std::string_view text);

// How a field's maximum length is counted: in characters (Unicode scalar values), the way
// names and notes are stored, or in UTF-8 bytes, the way the settings texts are.
enum class LengthUnit { Characters, Bytes };
// The length of text in that unit.
std::size_t text_length(std::string_view text, LengthUnit unit);
// Byte length of the longest start of text that is at most room long and ends between two
// grapheme clusters, so a cut never splits a character, a surrogate pair's character or a
// letter from its accents.
std::size_t fitting_prefix(std::string_view text, std::size_t room, LengthUnit unit);

// Whether the character has the Unicode White_Space property.
bool is_white_space(char32_t c);

// UTF-16 code units of text up to the byte offset.
std::size_t byte_to_utf16(std::string_view text, std::size_t byte);
// The first character boundary at which the UTF-16 count reaches or passes units; an offset
// inside a surrogate pair moves past that character, one past the end gives the length.
std::size_t utf16_to_byte(std::string_view text, std::size_t units);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string to_utf8(QStringView text);
// UTF-8 to UTF-16 (the text is valid UTF-8 by construction).
QString to_qstring(std::string_view text);

// Byte length of the UTF-8 sequence starting with lead byte b (1 for stray bytes).
inline std::size_t utf8_length(unsigned char b) {
    if (b < 0x80) return 1;
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

}  // namespace korvid
