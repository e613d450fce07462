#include "vt/width.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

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

int lookup_ranges(char32_t c) {
    auto it = std::upper_bound(std::begin(kRanges), std::end(kRanges), c,
                               [](char32_t v, const WidthRange& r) { return v < r.first; });
    if (it == std::begin(kRanges)) return 1;
    --it;
    return c <= it->last ? it->width : 1;
}

// Two-level table built once from the ranges: a block index per 256 code points,
// identical blocks shared (about 60 KiB in all).
struct WidthTable {
    std::array<uint16_t, 0x1100> block_of{};
    std::vector<std::array<int8_t, 256>> blocks;

    WidthTable() {
        for (char32_t hi = 0; hi < 0x1100; ++hi) {
            std::array<int8_t, 256> b;
            for (char32_t lo = 0; lo < 256; ++lo) b[lo] = static_cast<int8_t>(lookup_ranges(hi << 8 | lo));
            auto same = std::find(blocks.begin(), blocks.end(), b);
            block_of[hi] = static_cast<uint16_t>(same - blocks.begin());
            if (same == blocks.end()) blocks.push_back(b);
        }
    }
};

const WidthTable& table() {
    static const WidthTable t;
    return t;
}

}  // namespace

int char_width_slow(char32_t c) {
    if (c > 0x10FFFF) return -1;
    const WidthTable& t = table();
    return t.blocks[t.block_of[c >> 8]][c & 0xFF];
}

}  // namespace vt
