/*
 * Computes cursor motions, length cuts, line-break rewrites and encoding conversions for UTF-8
 * text as stateless functions that take a text, often with a byte offset, and return an offset, a
 * count or a new string. Grapheme motions copy a bounded stretch of text into UTF-16, let Qt's
 * boundary finder pick the boundary, and map it back to a byte offset. Word and column motions
 * instead step character by character, reading sequence lengths from lead bytes. Line searches
 * look for the LF byte directly, which is sound because it never occurs inside a multi-byte UTF-8
 * sequence.
 */
#include "ui/text_input/text_model.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstring>
#include <vector>

namespace korvid {

namespace {

// Graphemes are found in a window of text around the cursor, so a motion in a
// huge text stays cheap; a cluster longer than the window (it takes hundreds of
// combining marks) is cut at the window's edge.
constexpr std::size_t kGraphemeWindow = 1024;

bool is_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// An offset equal to the size is returned unchanged, since the end of the text is already a
// boundary and has no byte to inspect.
std::size_t char_start_at_or_before(std::string_view t, std::size_t i) {
    while (i > 0 && i < t.size() && is_continuation(static_cast<unsigned char>(t[i]))) --i;
    return i;
}

// Steps back one byte, then over continuation bytes to the lead byte: in "a€" (1 + 3 bytes), 4
// goes to 3, 2 and then 1.
std::size_t prev_char(std::string_view t, std::size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && is_continuation(static_cast<unsigned char>(t[i]))) --i;
    return i;
}

// The lead byte alone decides the step; the minimum keeps a sequence cut short at the end from
// leading past the text.
std::size_t next_char(std::string_view t, std::size_t i) {
    if (i >= t.size()) return t.size();
    return std::min(t.size(), i + utf8_length(static_cast<unsigned char>(t[i])));
}

// Needs i < t.size(), because the lead byte is read without a check.
char32_t decode_at(std::string_view t, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(t[i]);
    const std::size_t n = std::min(utf8_length(b0), t.size() - i);
    // A single byte of 0x80 or above is a stray continuation byte or a lead byte with nothing
    // after it, so it becomes U+FFFD.
    if (n == 1) return b0 < 0x80 ? b0 : 0xFFFD;
    // The shift keeps just the payload bits of the lead byte. For E2 82 AC, n is 3 and the mask
    // 0x0F, giving 2, then 0x82, then 0x20AC.
    char32_t c = b0 & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
    return c;
}

// Byte offsets within s of each UTF-16 index of its QString (size+1 entries).
struct Window {
    std::size_t base;  // byte offset of the window in the text
    QString text;
    std::vector<std::size_t> byte_at;  // UTF-16 index -> byte offset in the text
};

Window make_window(std::string_view t, std::size_t from, std::size_t to) {
    Window w;
    w.base = from;
    for (std::size_t i = from; i < to;) {
        const char32_t c = decode_at(t, i);
        const std::size_t n = next_char(t, i) - i;
        if (c >= 0x10000) {
            w.text.append(QChar::highSurrogate(c));
            w.text.append(QChar::lowSurrogate(c));
            // Both surrogates map to the start of their character, so an index into the pair still
            // gives a character boundary.
            w.byte_at.push_back(i);
            w.byte_at.push_back(i);
        } else {
            w.text.append(QChar(char16_t(c)));
            w.byte_at.push_back(i);
        }
        i += n;
    }
    // The extra entry lets a boundary at the very end of the window be looked up like the others.
    w.byte_at.push_back(to);
    return w;
}

}  // namespace

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// An LF at the cursor itself is not searched, so a cursor on it belongs to the line it ends: in
// "ab\ncd", 2 gives 0 and 3 gives 3.
std::size_t line_start(std::string_view text, std::size_t cursor) {
    cursor = std::min(cursor, text.size());
    const std::size_t at = text.substr(0, cursor).rfind('\n');
    return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t line_end(std::string_view text, std::size_t cursor) {
    cursor = std::min(cursor, text.size());
    const std::size_t at = text.find('\n', cursor);
    return at == std::string_view::npos ? text.size() : at;
}

std::size_t prev_grapheme(std::string_view text, std::size_t cursor) {
    cursor = std::min(cursor, text.size());
    if (cursor == 0) return 0;
    const std::size_t from =
        char_start_at_or_before(text, cursor > kGraphemeWindow ? cursor - kGraphemeWindow : 0);
    // The window stops at the cursor, so the finder starts at its end and one step back gives the
    // cluster's start.
    Window w = make_window(text, from, cursor);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, w.text);
    finder.setPosition(w.text.size());
    const qsizetype at = finder.toPreviousBoundary();
    if (at < 0) return from;
    return w.byte_at[std::size_t(at)];
}

std::size_t next_grapheme(std::string_view text, std::size_t cursor) {
    cursor = std::min(cursor, text.size());
    if (cursor >= text.size()) return text.size();
    std::size_t to = std::min(text.size(), cursor + kGraphemeWindow);
    to = char_start_at_or_before(text, to);
    // Keeps at least one character in the window, so the motion always advances.
    if (to <= cursor) to = next_char(text, cursor);
    Window w = make_window(text, cursor, to);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, w.text);
    finder.setPosition(0);
    const qsizetype at = finder.toNextBoundary();
    if (at < 0) return to;
    return w.byte_at[std::size_t(at)];
}

std::size_t count_lines(std::string_view s) {
    std::size_t n = 1;
    // An empty view may have no data at all, and memchr must never see a null pointer.
    if (s.empty()) return n;
    const char* p = s.data();
    const char* end = p + s.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p))))) {
        ++n;
        // Steps past the LF just found, or memchr would find it forever. After a final LF the
        // remaining length is 0 and the loop ends.
        ++p;
    }
    return n;
}

std::size_t text_length(std::string_view text, LengthUnit unit) {
    if (unit == LengthUnit::Bytes) return text.size();
    std::size_t n = 0;
    // Counts the bytes that start a character, so nothing needs decoding.
    for (const char c : text) n += !is_continuation(static_cast<unsigned char>(c));
    return n;
}

std::size_t fitting_prefix(std::string_view text, std::size_t room, LengthUnit unit) {
    std::size_t cut = 0;
    if (unit == LengthUnit::Bytes) {
        if (text.size() <= room) return text.size();
        cut = char_start_at_or_before(text, room);
    } else {
        for (std::size_t chars = 0; cut < text.size() && chars < room; ++chars) cut = next_char(text, cut);
        if (cut >= text.size()) return text.size();
    }
    // Back to the start of the cluster the cut falls in, unless it falls between two.
    const std::size_t start = prev_grapheme(text, cut);
    // prev_grapheme sees only the text before the cut, while next_grapheme sees what follows too.
    // For "e" plus a combining accent (3 bytes) and room for 1 character, cut is 1, start 0 and
    // the cluster's end 3, so the result is 0.
    return next_grapheme(text, start) == cut ? cut : start;
}

// From the end of "foo bar  " (9), the first loop skips the spaces back to 7 and the second the
// word back to 4.
std::size_t prev_word_start(std::string_view text, std::size_t cursor) {
    std::size_t i = std::min(cursor, text.size());
    while (i > 0) {
        const std::size_t p = prev_char(text, i);
        if (!is_white_space(decode_at(text, p))) break;
        i = p;
    }
    while (i > 0) {
        const std::size_t p = prev_char(text, i);
        if (is_white_space(decode_at(text, p))) break;
        i = p;
    }
    return i;
}

std::size_t next_word_end(std::string_view text, std::size_t cursor) {
    std::size_t i = std::min(cursor, text.size());
    while (i < text.size() && is_white_space(decode_at(text, i))) i = next_char(text, i);
    while (i < text.size() && !is_white_space(decode_at(text, i))) i = next_char(text, i);
    return i;
}

std::size_t vertical_move(std::string_view text, std::size_t cursor, VerticalDirection direction) {
    cursor = std::min(cursor, text.size());
    const std::size_t start = line_start(text, cursor);
    std::size_t column = 0;
    // The column counts characters, not bytes, and is measured afresh from the cursor on each
    // call.
    for (std::size_t i = start; i < cursor; i = next_char(text, i)) ++column;
    std::size_t target_start, target_end;
    if (direction == VerticalDirection::Down) {
        const std::size_t lf = text.find('\n', cursor);
        if (lf == std::string_view::npos) return text.size();
        target_start = lf + 1;
        target_end = line_end(text, target_start);
    } else {
        if (start == 0) return 0;
        target_end = start - 1;  // the LF ending the previous line
        target_start = line_start(text, target_end);
    }
    std::size_t i = target_start;
    for (std::size_t k = 0; k < column && i < target_end; ++k) i = next_char(text, i);
    // Shorter lines clamp the column: in "abcd\né", Down from 3 has column 3, but the target line
    // runs from 5 to 7, so the result is 7.
    return std::min(i, target_end);
}

std::string to_single_line(std::string_view text) {
    std::string out(text);
    // Replaces byte for byte, so the length and all offsets into the text stay the same.
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string join_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; the LF is copied on the next pass.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

std::size_t byte_to_utf16(std::string_view text, std::size_t byte) {
    byte = std::min(byte, text.size());
    std::size_t units = 0;
    for (std::size_t i = 0; i < byte;) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8_length(b);
        // Only 4-byte sequences lie beyond U+FFFF and need a surrogate pair, so the lead byte is
        // enough to count units.
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

std::size_t utf16_to_byte(std::string_view text, std::size_t units) {
    std::size_t count = 0, i = 0;
    // In "a😀", 2 units fall inside the pair: the count goes 1, then 3, and the result is 5.
    while (i < text.size() && count < units) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8_length(b);
        count += n == 4 ? 2 : 1;
        i = std::min(text.size(), i + n);
    }
    return i;
}

std::string to_utf8(QStringView text) {
    std::string out;
    out.reserve(std::size_t(text.size()));
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        // The bound check comes first, so a high surrogate at the very end is treated as unpaired
        // instead of reading past the view.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            put(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            // The low surrogate was used up with its partner; without this skip it would also
            // produce a U+FFFD.
            ++i;
        } else if (QChar::isSurrogate(u)) {
            put(0xFFFD);
        } else {
            put(u);
        }
    }
    return out;
}

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace korvid
