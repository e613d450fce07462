#pragma once
// Display width of a code point, equal to glibc's wcwidth under C.UTF-8:
// -1 non-printable, 0 combining / zero width, 1 or 2 columns.

#include <array>
#include <cstdint>

namespace vt {

// The two-level table behind char_width: a block index per 256 code points, and
// the blocks of widths. Callers that look up many characters fetch it once and
// use width() inline.
struct WidthLookup {
    const uint16_t* block_of;  // 0x1100 entries
    const std::array<int8_t, 256>* blocks;

    int width(char32_t c) const {
        if (c > 0x10FFFF) return -1;
        return blocks[block_of[c >> 8]][c & 0xFF];
    }
};

const WidthLookup& width_lookup();

int char_width_slow(char32_t c);

inline int char_width(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return 1;
    return char_width_slow(c);
}

}  // namespace vt
