#pragma once
// Display width of a code point, equal to glibc's wcwidth under C.UTF-8:
// -1 non-printable, 0 combining / zero width, 1 or 2 columns.

#include <cstdint>

namespace vt {

int char_width_slow(char32_t c);

inline int char_width(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return 1;
    return char_width_slow(c);
}

}  // namespace vt
