#include "vt/history.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

namespace vt {
namespace {

// Lines are packed into blocks of this size (a longer line gets a block of its own).
constexpr size_t BLOCK_BYTES = 256 * 1024;

static_assert(offsetof(Cell, flags) == 4 && offsetof(Cell, fg) == 6 && offsetof(Cell, bg) == 12 &&
              offsetof(Cell, has_extras) == 18 && offsetof(Cell, link) == 20 && sizeof(Cell) == 24 &&
              sizeof(ColorRef) == 6 && sizeof(StyleRun) == 20);
static_assert(std::endian::native == std::endian::little, "cells are compared as little-endian words");

size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }

// Flags that style runs leave out: WRAPLINE is the line's, the wide-character
// halves are marked per character (otherwise every CJK character would start two runs).
constexpr uint16_t NOT_IN_RUNS = flags::WRAPLINE | flags::WIDE_CHAR | flags::WIDE_CHAR_SPACER;

}  // namespace

// ---------------------------------------------------------------- packing

// Every row that leaves the screen is packed, so this is on the hot path of
// scrolling output. One read-only pass over the cells finds the style runs and
// whether all characters fit in a byte; the packed line is then written straight
// into the block (characters copied from the cells while they are still cached),
// with no per-row allocation: the scratch vectors keep their capacity.
struct Packer {
    std::vector<uint16_t> starts;  // first column of each style run (capacity kept: one per cell)
    uint32_t nruns = 0;
    bool links = false;  // a run has a hyperlink: runs are stored with the link id
    std::vector<uint8_t> extras;
    std::vector<std::pair<uint16_t, const std::u32string*>> live;  // scratch for collect_extras
    uint32_t count = 0;  // cells stored
    bool narrow = true;
    bool wrapped = false;

    // Returns the packed size in bytes.
    size_t collect(const Row& row) {
        const uint32_t n = std::min<uint32_t>(row.occupied(), UINT16_MAX);
        count = n;
        nruns = 0;
        links = false;
        extras.clear();
        wrapped = row.wrapped();
        const Cell* c = row.cells.data();
        uint64_t any = 0;  // the characters ORed together (low half)
        if (n > 0) {
            // A cell as three words; a new run starts where the style part (all but
            // the character, has_extras, the padding byte and the flags kept
            // elsewhere: WRAPLINE and the wide-character halves) changes.
            constexpr uint64_t STYLE0 = ~uint64_t{0xFFFFFFFF} & ~(uint64_t{NOT_IN_RUNS} << 32);
            constexpr uint64_t STYLE2 = ~(uint64_t{0xFFFF} << 16);
            const auto word = [](const Cell& cell, size_t k) {
                uint64_t w;
                std::memcpy(&w, reinterpret_cast<const char*>(&cell) + 8 * k, 8);
                return w;
            };
            const uint64_t p0 = word(c[0], 0), p1 = word(c[0], 1), p2 = word(c[0], 2);
            if (starts.size() < n) starts.resize(n);
            starts[0] = 0;
            nruns = 1;
            // Most rows hold one style throughout: test that first with no branch
            // per cell (the first cells on their own, so a row of many styles is found
            // out early), and look for the run starts only when it fails.
            uint64_t differs = 0;
            any = 0;
            const auto uniform_check = [&](uint32_t from, uint32_t to) {
                for (uint32_t i = from; i < to; ++i) {
                    const uint64_t w0 = word(c[i], 0), w1 = word(c[i], 1), w2 = word(c[i], 2);
                    any |= w0;
                    differs |= ((w0 ^ p0) & STYLE0) | (w1 ^ p1) | ((w2 ^ p2) & STYLE2);
                }
            };
            const uint32_t head = std::min<uint32_t>(n, 16);
            uniform_check(0, head);
            if (!differs) uniform_check(head, n);
            if (differs) {
                // Every column is written as the next run's start and kept only where
                // the style changes: no branch per cell (on a row of many styles it would
                // mispredict at most run starts).
                uint64_t q0 = p0, q1 = p1, q2 = p2;
                uint16_t* out = starts.data();
                uint32_t m = 1;
                for (uint32_t i = 1; i < n; ++i) {
                    const uint64_t w0 = word(c[i], 0), w1 = word(c[i], 1), w2 = word(c[i], 2);
                    any |= w0;  // the first pass may have stopped early
                    out[m] = static_cast<uint16_t>(i);
                    m += (((w0 ^ q0) & STYLE0) | (w1 ^ q1) | ((w2 ^ q2) & STYLE2)) != 0;
                    q0 = w0;
                    q1 = w1;
                    q2 = w2;
                }
                nruns = m;
            }
            for (uint32_t k = 0; k < nruns; ++k) links |= c[starts[k]].link != 0;
        }
        // Wide characters and their spacers are marked in the 4-byte characters.
        narrow = static_cast<uint32_t>(any) < 0x80 && !((any >> 32) & (flags::WIDE_CHAR | flags::WIDE_CHAR_SPACER));
        if (!row.extras.empty()) collect_extras(row);
        return align4(sizeof(LineView::Header) + nruns * run_bytes() + n * (narrow ? 1 : 4)) + extras.size();
    }

    void write(const Row& row, uint8_t* out) const {
        LineView::Header h{static_cast<uint16_t>(count), static_cast<uint16_t>(nruns),
                           static_cast<uint16_t>(extras.size()),
                           static_cast<uint8_t>((wrapped ? LineView::WRAPPED : 0) | (narrow ? LineView::NARROW : 0) |
                                                (links ? LineView::LINKS : 0)),
                           0};
        std::memcpy(out, &h, sizeof h);
        uint8_t* p = out + sizeof h;
        const Cell* c = row.cells.data();
        const auto run_words = [&](uint32_t k, uint32_t* words) {
            const Cell& cell = c[starts[k]];
            words[0] = uint32_t{starts[k]} | uint32_t(cell.flags & ~NOT_IN_RUNS) << 16;
            words[1] = pack_color(cell.fg);
            words[2] = pack_color(cell.bg);
            words[3] = cell.link;
        };
        uint32_t words[4];
        if (links) {
            for (uint32_t k = 0; k < nruns; ++k, p += LineView::LINK_RUN_BYTES) {
                run_words(k, words);
                std::memcpy(p, words, LineView::LINK_RUN_BYTES);
            }
        } else {
            for (uint32_t k = 0; k < nruns; ++k, p += LineView::RUN_BYTES) {
                run_words(k, words);
                std::memcpy(p, words, LineView::RUN_BYTES);
            }
        }
        const uint32_t n = count;
        if (narrow) {
            for (uint32_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(c[i].ch);
            p += n;
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                const char32_t v = c[i].ch | (c[i].flags & flags::WIDE_CHAR ? LineView::WIDE_BIT : 0) |
                                   (c[i].flags & flags::WIDE_CHAR_SPACER ? LineView::SPACER_BIT : 0);
                std::memcpy(p + 4 * i, &v, 4);
            }
            p += n * 4;
        }
        size_t head = static_cast<size_t>(p - out);
        std::memset(p, 0, align4(head) - head);
        if (!extras.empty()) std::memcpy(out + align4(head), extras.data(), extras.size());
    }

private:
    size_t run_bytes() const { return links ? LineView::LINK_RUN_BYTES : LineView::RUN_BYTES; }

    void collect_extras(const Row& row) {
        // The row's entries for cells that still carry marks (others are stale:
        // their cells were written over), in column order as before, without a
        // search per cell. A column's first entry is the one the row reads.
        const Cell* c = row.cells.data();
        live.clear();
        for (const auto& [column, text] : row.extras)
            if (column < count && c[column].has_extras) live.emplace_back(column, &text);
        // By column, then by place in the row's list (text printed left to right is in order already).
        if (!std::is_sorted(live.begin(), live.end())) std::sort(live.begin(), live.end());
        for (size_t k = 0; k < live.size(); ++k) {
            const auto& [i, text] = live[k];
            if (k > 0 && live[k - 1].first == i) continue;
            if (extras.size() + 4 + text->size() * 4 > UINT16_MAX) continue;
            uint16_t col = i, len = static_cast<uint16_t>(text->size());
            size_t at = extras.size();
            extras.resize(at + 4 + len * 4);
            std::memcpy(&extras[at], &col, 2);
            std::memcpy(&extras[at + 2], &len, 2);
            std::memcpy(&extras[at + 4], text->data(), len * 4);
        }
    }
};

// ---------------------------------------------------------------- reading

char32_t LineView::ch(uint32_t i) const {
    if (header().bits & NARROW) return chars_begin()[i];
    char32_t c;
    std::memcpy(&c, chars_begin() + 4 * i, 4);
    return c & CHAR_MASK;
}

uint16_t LineView::wide_flags(uint32_t i) const {
    if (header().bits & NARROW) return 0;
    char32_t c;
    std::memcpy(&c, chars_begin() + 4 * i, 4);
    return static_cast<uint16_t>((c & WIDE_BIT ? flags::WIDE_CHAR : 0) | (c & SPACER_BIT ? flags::WIDE_CHAR_SPACER : 0));
}

StyleRun LineView::run(uint32_t k) const {
    const uint8_t* p = run_at(k);
    uint32_t words[4] = {0, 0, 0, 0};
    std::memcpy(words, p, run_bytes());
    return {static_cast<uint16_t>(words[0]), static_cast<uint16_t>(words[0] >> 16), unpack_color(words[1]),
            unpack_color(words[2]), words[3]};
}

Cell LineView::cell(uint32_t column, uint32_t columns) const {
    Cell c;
    if (column < size()) {
        c.ch = ch(column);
        // The last run starting at or before the column (the first run starts at 0).
        uint32_t lo = 0, hi = run_count();
        while (hi - lo > 1) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (run_start(mid) <= column) lo = mid;
            else hi = mid;
        }
        const StyleRun s = run(lo);
        c.flags = s.flags | wide_flags(column);
        c.fg = s.fg;
        c.bg = s.bg;
        c.link = s.link;
        for_each_extra([&](uint16_t col, const uint8_t*, uint16_t) { c.has_extras |= col == column; });
    }
    if (wrapped() && column + 1 == columns) c.flags |= flags::WRAPLINE;
    return c;
}

void LineView::expand(uint32_t columns, Row& out) const {
    out.cells.assign(columns, Cell{});
    out.extras.clear();
    out.dirty = UINT32_MAX;
    uint32_t n = std::min(columns, size());
    uint32_t nruns = run_count();
    for (uint32_t k = 0; k < nruns; ++k) {
        const StyleRun r = run(k);
        uint32_t from = r.start, to = k + 1 < nruns ? run_start(k + 1) : n;
        for (uint32_t i = from; i < std::min(to, n); ++i) {
            Cell& c = out.cells[i];
            c.flags = r.flags;
            c.fg = r.fg;
            c.bg = r.bg;
            c.link = r.link;
        }
    }
    if (header().bits & NARROW) {
        const uint8_t* chars = chars_begin();
        for (uint32_t i = 0; i < n; ++i) out.cells[i].ch = chars[i];
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            out.cells[i].ch = ch(i);
            out.cells[i].flags |= wide_flags(i);
        }
    }
    for_each_extra([&](uint16_t col, const uint8_t* data, uint16_t len) {
        if (col >= n) return;
        std::u32string text(len, U'\0');
        std::memcpy(text.data(), data, len * 4u);
        out.cells[col].has_extras = 1;
        out.extras.emplace_back(col, std::move(text));
    });
    if (wrapped() && columns > 0) out.cells[columns - 1].flags |= flags::WRAPLINE;
}

// ---------------------------------------------------------------- the store

uint8_t* History::reserve(size_t bytes, LineRef& ref) {
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < bytes) {
        Block b;
        if (spare_.data && bytes <= spare_.capacity) {
            b = std::move(spare_);
            b.used = 0;
        } else {
            b.capacity = std::max(bytes, BLOCK_BYTES);
            b.data.reset(new uint8_t[b.capacity]);
        }
        blocks_.push_back(std::move(b));
    }
    Block& b = blocks_.back();
    ref = {first_block_ + static_cast<uint32_t>(blocks_.size() - 1), static_cast<uint32_t>(b.used)};
    uint8_t* p = b.data.get() + b.used;
    b.used += bytes;
    return p;
}

size_t History::push(const Row& row) {
    if (limit_ == 0) return 0;
    size_t dropped = 0;
    if (lines_.size() >= limit_) {
        drop_oldest();
        dropped = 1;
    }
    static thread_local Packer packer;
    size_t bytes = packer.collect(row);
    LineRef ref;
    uint8_t* p = reserve(bytes, ref);
    packer.write(row, p);
    lines_.push_back(ref);
    return dropped;
}

void History::drop_oldest() {
    lines_.pop_front();
    // Free blocks that no remaining line points into.
    uint32_t keep = lines_.empty() ? first_block_ + static_cast<uint32_t>(blocks_.size()) - 1 : lines_.front().block;
    while (first_block_ < keep) {
        // A full history frees a block about as often as it starts one: keep one
        // for reuse instead of handing its pages back and faulting new ones in.
        if (!spare_.data && blocks_.front().capacity == BLOCK_BYTES) spare_ = std::move(blocks_.front());
        blocks_.pop_front();
        ++first_block_;
    }
    if (lines_.empty() && !blocks_.empty()) blocks_.back().used = 0;
}

void History::pop_newest(uint32_t columns, Row& out) {
    LineRef r = lines_.back();
    at(0).expand(columns, out);
    lines_.pop_back();
    blocks_[r.block - first_block_].used = r.offset;  // it was the last line written
    while (blocks_.size() > 1 && blocks_.back().used == 0) blocks_.pop_back();
}

void History::set_limit(size_t limit) {
    limit_ = limit;
    while (lines_.size() > limit_) drop_oldest();
}

void History::clear() {
    lines_.clear();
    blocks_.clear();
    spare_ = Block{};
    first_block_ = 0;
}

size_t History::bytes() const {
    size_t b = lines_.size() * sizeof(LineRef);
    for (const auto& block : blocks_) b += block.used;
    return b;
}

}  // namespace vt
