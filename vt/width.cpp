#include "vt/width.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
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

// Two-level table built once from the ranges: a block index per 256 code points,
// identical blocks shared (about 60 KiB in all).
struct WidthTable {
    std::array<uint16_t, 0x1100> block_of{};
    std::vector<std::array<int8_t, 256>> blocks;

    WidthTable() {
        // Built on first use, on the thread that parses: equal blocks are found
        // through a map rather than by comparing against every block so far.
        // The ranges are sorted and disjoint: each block takes the ones that overlap it.
        std::map<std::array<int8_t, 256>, uint16_t> index;
        const WidthRange* r = std::begin(kRanges);
        for (char32_t hi = 0; hi < 0x1100; ++hi) {
            const char32_t first = hi << 8, last = first + 255;
            std::array<int8_t, 256> b;
            b.fill(1);
            while (r != std::end(kRanges) && r->last < first) ++r;
            for (const WidthRange* k = r; k != std::end(kRanges) && k->first <= last; ++k)
                for (char32_t c = std::max(k->first, first); c <= std::min(k->last, last); ++c) b[c - first] = k->width;
            auto [it, added] = index.try_emplace(b, static_cast<uint16_t>(blocks.size()));
            if (added) blocks.push_back(b);
            block_of[hi] = it->second;
        }
    }
};

}  // namespace

const WidthLookup& width_lookup() {
    static const WidthTable t;
    static const WidthLookup lookup{t.block_of.data(), t.blocks.data()};
    return lookup;
}

int char_width_slow(char32_t c) {
    return width_lookup().width(c);
}

}  // namespace vt
