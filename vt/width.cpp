#include "vt/width.h"

#include <algorithm>
#include <iterator>

namespace vt {
namespace {

struct WidthRange {
    char32_t first;
    char32_t last;
    int8_t width;
};

constexpr WidthRange kRanges[] = {
#include "vt/width_table.inc"
};

}  // namespace

int char_width_slow(char32_t c) {
    if (c < 0x20) return c == 0 ? 0 : -1;
    if (c > 0x10FFFF) return -1;
    auto it = std::upper_bound(std::begin(kRanges), std::end(kRanges), c,
                               [](char32_t v, const WidthRange& r) { return v < r.first; });
    if (it == std::begin(kRanges)) return 1;
    --it;
    return c <= it->last ? it->width : 1;
}

}  // namespace vt
