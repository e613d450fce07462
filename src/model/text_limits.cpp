/*
 * Walks UTF-8 text one character at a time through decode_at, which gives a code point and the
 * number of bytes to step over. Trimming, cutting and counting share that walk, so they agree on
 * what one character is. Malformed input is not rejected: a byte that begins no complete sequence
 * counts as one character of one byte.
 */
#include "model/text_limits.h"

#include <cstdint>

namespace korvid {

namespace {

// Length of the UTF-8 sequence that starts with `lead` (a stray byte counts as one).
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

struct Decoded {
    char32_t ch;
    std::size_t length;
};

Decoded decode_at(const std::string& s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t n = sequence_length(lead);
    // The length test comes before the loop so that a sequence cut off by the end of the string is
    // never read past it.
    if (n == 1 || i + n > s.size()) return {lead, 1};
    // The mask keeps the lead byte's payload bits. For E2 82 AC, n is 3 and the mask 0x0F, so ch
    // goes 0x2, 0x82, 0x20AC.
    char32_t ch = lead & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return {lead, 1};
        ch = (ch << 6) | (b & 0x3F);
    }
    return {ch, n};
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string trim_unicode(const std::string& text) {
    std::size_t begin = 0, end = 0, i = 0;
    bool seen_content = false;
    while (i < text.size()) {
        Decoded d = decode_at(text, i);
        if (!is_white_space(d.ch)) {
            if (!seen_content) begin = i;
            seen_content = true;
            // Moves only on content, so inner white space stays and a trailing run is left out.
            end = i + d.length;
        }
        i += d.length;
    }
    return seen_content ? text.substr(begin, end - begin) : std::string();
}

std::string take_chars(const std::string& text, std::size_t max_chars) {
    std::size_t i = 0, count = 0;
    while (i < text.size() && count < max_chars) {
        i += decode_at(text, i).length;
        ++count;
    }
    return text.substr(0, i);
}

std::size_t count_chars(const std::string& text) {
    std::size_t i = 0, count = 0;
    while (i < text.size()) {
        i += decode_at(text, i).length;
        ++count;
    }
    return count;
}

}  // namespace korvid
