/*
 * Converts between UTF-8 and code points. The decoder takes one byte at a time and keeps an
 * unfinished character between calls, and malformed input becomes replacement characters instead
 * of stopping it. decode_utf8() runs a whole text through it, and strip_controls() filters that
 * result and encodes it again within a byte limit.
 */
#include "vt/utf8.h"

namespace vt {

// Returns NONE while more bytes are needed. When again is set, the caller must feed the same byte
// once more, since it may start a new character.
char32_t Utf8Decoder::feed(uint8_t b, bool& again) {
    again = false;
    if (need_ == 0) {
        if (b < 0x80) return b;
        if (b >= 0xC2 && b <= 0xDF) {
            need_ = 1;
            cp_ = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need_ = 2;
            cp_ = b & 0x0F;
            lower_ = b == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            upper_ = b == 0xED ? 0x9F : 0xBF;  // no surrogates
            return NONE;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need_ = 3;
            cp_ = b & 0x07;
            // F0 needs 0x90 or more to rule out overlong forms; F4 stops at 0x8F because Unicode
            // ends at U+10FFFF.
            lower_ = b == 0xF0 ? 0x90 : 0x80;
            upper_ = b == 0xF4 ? 0x8F : 0xBF;
            return NONE;
        } else {
            return REPLACEMENT;
        }
        lower_ = 0x80;
        upper_ = 0xBF;
        return NONE;
    }
    if (b < lower_ || b > upper_) {
        need_ = 0;
        again = true;
        return REPLACEMENT;
    }
    // The narrower range holds for the first continuation byte only.
    lower_ = 0x80;
    upper_ = 0xBF;
    // The bytes E2 82 AC build 0x2, then 0x82, then 0x20AC.
    cp_ = (cp_ << 6) | (b & 0x3F);
    if (--need_ == 0) return cp_;
    return NONE;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string to_utf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) append_utf8(out, c);
    return out;
}

std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    Utf8Decoder d;
    for (size_t i = 0; i < s.size(); ++i) {
        bool again = false;
        char32_t c = d.feed(static_cast<uint8_t>(s[i]), again);
        if (c != Utf8Decoder::NONE) out.push_back(c);
        // Cannot loop: the second feed starts with need_ == 0, a path that leaves again false.
        if (again) --i;
    }
    // Text cut off inside a character ends in one replacement.
    if (d.pending()) out.push_back(Utf8Decoder::REPLACEMENT);
    return out;
}

std::string strip_controls(std::string_view s, size_t max_bytes) {
    std::string out;
    for (char32_t c : decode_utf8(s)) {
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) continue;
        std::string one;
        append_utf8(one, c);
        // Measured per whole character, so none is split: with a limit of 4, two letters and a
        // three-byte character stop after the letters, as 2 + 3 > 4.
        if (out.size() + one.size() > max_bytes) break;
        out += one;
    }
    return out;
}

}  // namespace vt
