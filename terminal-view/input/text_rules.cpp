/*
 * Prepares outside text for the terminal and for the find bar. Pasted text gets its line ends
 * converted and may be wrapped in markers, dropped file names are quoted for a shell, and find
 * queries are escaped into literal patterns. A strict UTF-8 decoder sits underneath: control
 * stripping, path quoting and deleting the last character use it to step over whole characters and
 * to notice broken bytes. The functions share no state and return new strings, except for the one
 * that shortens its argument in place.
 */
#include "terminal-view/input/text_rules.h"

#include <QString>
#include <algorithm>

namespace korvid {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not valid.
size_t utf8_sequence_length(std::string_view text, size_t i) {
    const auto b0 = uint8_t(text[i]);
    if (b0 < 0x80) return 1;
    size_t len;
    uint32_t cp;
    // 0xc0 and 0xc1 are left out because they could start nothing but overlong forms, and lead
    // bytes above 0xf4 would exceed U+10FFFF.
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        len = 2, cp = b0 & 0x1f;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        len = 3, cp = b0 & 0x0f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        len = 4, cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = uint8_t(text[i + k]);
        if ((b & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: e2 82 ac goes 0x2, 0x82, 0x20ac.
        cp = (cp << 6) | (b & 0x3f);
    }
    // Two-byte overlong forms were already excluded by the lead byte. The next line also rejects
    // surrogates, which are not valid in UTF-8.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return len;
}

// Whether the UTF-8 sequence of the given length at text[i] is a C0 or C1 control.
bool is_control_sequence(std::string_view text, size_t i, size_t len) {
    const auto b0 = uint8_t(text[i]);
    if (len == 1) return b0 < 0x20 || b0 == 0x7f;
    // U+0080 to U+009F are encoded as c2 80 to c2 9f, so the second byte decides.
    return len == 2 && b0 == 0xc2 && uint8_t(text[i + 1]) < 0xa0;
}

bool is_plain_path_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // Bytes of 0x80 and more are not in the set, so a name with accented letters gets quoted, as
    // does one with a tilde or a space.
    return std::string_view("_-./:@%+=,").find(c) != std::string_view::npos;
}

bool needs_escape_quoting(std::string_view path) {
    for (size_t i = 0; i < path.size();) {
        const size_t len = utf8_sequence_length(path, i);
        if (len == 0 || is_control_sequence(path, i, len)) return true;
        i += len;
    }
    return false;
}

std::string escape_quoted(std::string_view path) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "$'";
    for (size_t i = 0; i < path.size();) {
        size_t len = utf8_sequence_length(path, i);
        if (len == 0 || is_control_sequence(path, i, len)) {
            // Every byte of a control or of a broken sequence becomes \xNN (two digits, so
            // a following hex digit is never taken into the escape).
            const size_t n = std::max<size_t>(len, 1);
            for (size_t k = 0; k < n; ++k) {
                const auto b = uint8_t(path[i + k]);
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0xf];
            }
            i += n;
            continue;
        }
        // Inside $'...' both characters are special. A name "it's" followed by a newline becomes
        // $'it\'s\x0a'.
        if (path[i] == '\'' || path[i] == '\\') out += '\\';
        out.append(path.substr(i, len));
        i += len;
    }
    out += '\'';
    return out;
}

}  // namespace

std::string newlines_to_cr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The pair is consumed together, or its LF would yield a second CR: "a\r\nb\nc" becomes
        // "a\rb\rc".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += '\r';
            ++i;
        } else if (text[i] == '\n') {
            out += '\r';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string paste_bytes(std::string_view text, bool bracketed) {
    if (text.empty()) return {};
    std::string body = newlines_to_cr(text);
    if (!bracketed) return body;
    // Has to happen before the wrapping, because the markers themselves begin with ESC.
    std::erase(body, '\x1b');
    std::string out;
    out.reserve(body.size() + BRACKETED_PASTE_START.size() + BRACKETED_PASTE_END.size());
    out.append(BRACKETED_PASTE_START).append(body).append(BRACKETED_PASTE_END);
    return out;
}

std::string strip_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // An invalid byte has length 0 and is taken as one byte, so the loop moves on; such a byte
        // is kept.
        const size_t len = std::max<size_t>(utf8_sequence_length(text, i), 1);
        if (!is_control_sequence(text, i, len)) out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

FindPattern find_pattern(std::string_view query) {
    static constexpr std::string_view kSpecial = "\\.+*?()|[]{}^$#&-~";
    FindPattern result;
    result.pattern.reserve(query.size() * 2);
    for (char c : query) {
        // Working byte by byte is fine for UTF-8, since no byte of a multi-byte character equals
        // an ASCII one. "C++" gives "C\+\+" and, for its capital, a search that respects case.
        if (kSpecial.find(c) != std::string_view::npos) result.pattern += '\\';
        result.pattern += c;
    }
    result.ignore_case = !vt::has_uppercase(query);
    return result;
}

std::optional<vt::Regex> compile_find_query(std::string_view query) {
    if (query.empty()) return std::nullopt;
    const FindPattern p = find_pattern(query);
    return vt::Regex::compile(p.pattern, p.ignore_case ? vt::CaseMode::Insensitive : vt::CaseMode::Sensitive);
}

std::optional<std::string> find_seed_from_selection(const std::optional<std::string>& selection) {
    if (!selection || selection->empty() || selection->find('\n') != std::string::npos) return std::nullopt;
    const QString text = QString::fromUtf8(selection->data(), qsizetype(selection->size()));
    // Counts code points, not bytes or UTF-16 units, so 100 emoji still fit.
    if (text.toUcs4().size() > 100) return std::nullopt;
    return selection;
}

std::string clipboard_line_for_find(std::string_view clipboard) {
    // Without a LF, find gives npos and substr takes the whole text.
    std::string_view line = clipboard.substr(0, clipboard.find('\n'));
    if (line.size() < clipboard.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return strip_controls(line);
}

void remove_last_char(std::string& text) {
    if (text.empty()) return;
    // Steps back over continuation bytes, at most to a fourth byte. For "a" and a three-byte
    // character, i goes from 3 to 1, and the valid length 3 matches the 3 bytes cut.
    size_t i = text.size() - 1;
    while (i > 0 && (uint8_t(text[i]) & 0xc0) == 0x80 && text.size() - i < 4) --i;
    // Keep a broken tail byte-wise: only cut a whole sequence when it is valid.
    if (utf8_sequence_length(text, i) != text.size() - i) i = text.size() - 1;
    text.resize(i);
}

std::string quote_path(std::string_view path) {
    // An empty name fails this test on purpose of the first condition and ends up as '', which the
    // shell still reads as a word.
    if (!path.empty() && std::all_of(path.begin(), path.end(), is_plain_path_char)) return std::string(path);
    if (needs_escape_quoting(path)) return escape_quoted(path);
    std::string out = "'";
    for (char c : path) {
        // A single-quoted string cannot hold a quote, so it is closed, an escaped quote added, and
        // reopened: it's becomes 'it'\''s'.
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

std::vector<std::string> quote_paths(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const auto& p : paths) out.push_back(quote_path(p));
    return out;
}

std::string drop_text(const std::vector<std::string>& paths) {
    if (paths.empty()) return {};
    std::string out;
    // The space after the last name separates it from what is typed next: "a b" and "c" give 'a b'
    // c and a space.
    for (const auto& quoted : quote_paths(paths)) {
        out += quoted;
        out += ' ';
    }
    return out;
}

}  // namespace korvid
