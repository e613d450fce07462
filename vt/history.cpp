#include "vt/history.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vt {
namespace {

// Lines are packed into blocks of this size (a longer line gets a block of its own).
constexpr size_t BLOCK_BYTES = 256 * 1024;

static_assert(offsetof(Cell, flags) == 4 && offsetof(Cell, fg) == 6 && offsetof(Cell, bg) == 12 &&
              offsetof(Cell, link) == 20 && sizeof(ColorRef) == 6 && sizeof(StyleRun) == 20);

// A cell's flags (without WRAPLINE), colours and link as three words, so that
// finding style runs compares words instead of fields: this runs for every cell
// moved into history.
struct StyleKey {
    uint64_t flags_fg;
    uint64_t fg_bg;
    uint32_t link;
    static StyleKey of(const Cell& c) {
        StyleKey k;
        std::memcpy(&k.flags_fg, reinterpret_cast<const char*>(&c) + 4, 8);  // flags, fg
        std::memcpy(&k.fg_bg, reinterpret_cast<const char*>(&c) + 10, 8);    // end of fg, bg
        k.flags_fg &= ~static_cast<uint64_t>(flags::WRAPLINE);
        k.link = c.link;
        return k;
    }
    bool operator==(const StyleKey&) const = default;
};

size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }

}  // namespace

// ---------------------------------------------------------------- packing

// One pass over the row's cells collects characters and style runs in scratch
// buffers; the packed line is then written in one go.
struct Packer {
    std::vector<char32_t> chars;
    std::vector<StyleRun> runs;
    std::vector<uint8_t> extras;
    bool narrow = true;
    bool wrapped = false;

    size_t collect(const Row& row) {
        const uint32_t n = std::min<uint32_t>(row.occupied(), UINT16_MAX);
        chars.resize(n);
        runs.clear();
        extras.clear();
        wrapped = row.wrapped();
        const Cell* c = row.cells.data();
        char32_t any = 0;
        StyleKey current{};
        for (uint32_t i = 0; i < n; ++i) {
            chars[i] = c[i].ch;
            any |= c[i].ch;
            StyleKey k = StyleKey::of(c[i]);
            if (i > 0 && k == current) continue;
            current = k;
            runs.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(c[i].flags & ~flags::WRAPLINE), c[i].fg,
                            c[i].bg, c[i].link});
        }
        narrow = any < 0x80;
        if (!row.extras.empty()) {
            for (uint32_t i = 0; i < n; ++i) {
                if (!c[i].has_extras) continue;
                const auto* text = row.extras_at(i);
                if (!text || extras.size() + 4 + text->size() * 4 > UINT16_MAX) continue;
                uint16_t col = static_cast<uint16_t>(i), len = static_cast<uint16_t>(text->size());
                size_t at = extras.size();
                extras.resize(at + 4 + len * 4);
                std::memcpy(&extras[at], &col, 2);
                std::memcpy(&extras[at + 2], &len, 2);
                std::memcpy(&extras[at + 4], text->data(), len * 4);
            }
        }
        return align4(sizeof(LineView::Header) + runs.size() * sizeof(StyleRun) + chars.size() * (narrow ? 1 : 4)) +
               extras.size();
    }

    void write(uint8_t* out) const {
        LineView::Header h{static_cast<uint16_t>(chars.size()), static_cast<uint16_t>(runs.size()),
                           static_cast<uint16_t>(extras.size()),
                           static_cast<uint8_t>((wrapped ? LineView::WRAPPED : 0) | (narrow ? LineView::NARROW : 0)),
                           0};
        std::memcpy(out, &h, sizeof h);
        uint8_t* p = out + sizeof h;
        if (!runs.empty()) std::memcpy(p, runs.data(), runs.size() * sizeof(StyleRun));
        p += runs.size() * sizeof(StyleRun);
        if (narrow) {
            for (size_t i = 0; i < chars.size(); ++i) p[i] = static_cast<uint8_t>(chars[i]);
            p += chars.size();
        } else if (!chars.empty()) {
            std::memcpy(p, chars.data(), chars.size() * 4);
            p += chars.size() * 4;
        }
        size_t head = static_cast<size_t>(p - out);
        std::memset(p, 0, align4(head) - head);
        if (!extras.empty()) std::memcpy(out + align4(head), extras.data(), extras.size());
    }
};

// ---------------------------------------------------------------- reading

char32_t LineView::ch(uint32_t i) const {
    if (header().bits & NARROW) return chars_begin()[i];
    char32_t c;
    std::memcpy(&c, chars_begin() + 4 * i, 4);
    return c;
}

Cell LineView::cell(uint32_t column, uint32_t columns) const {
    Cell c;
    if (column < size()) {
        c.ch = ch(column);
        const StyleRun* r = runs();
        const StyleRun* it = std::upper_bound(r, r + run_count(), column,
                                              [](uint32_t v, const StyleRun& s) { return v < s.start; });
        const StyleRun& s = *(it - 1);
        c.flags = s.flags;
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
    const StyleRun* r = runs();
    uint32_t nruns = run_count();
    for (uint32_t k = 0; k < nruns; ++k) {
        uint32_t from = r[k].start, to = k + 1 < nruns ? r[k + 1].start : n;
        for (uint32_t i = from; i < std::min(to, n); ++i) {
            Cell& c = out.cells[i];
            c.flags = r[k].flags;
            c.fg = r[k].fg;
            c.bg = r[k].bg;
            c.link = r[k].link;
        }
    }
    if (header().bits & NARROW) {
        const uint8_t* chars = chars_begin();
        for (uint32_t i = 0; i < n; ++i) out.cells[i].ch = chars[i];
    } else {
        for (uint32_t i = 0; i < n; ++i) out.cells[i].ch = ch(i);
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
        b.capacity = std::max(bytes, BLOCK_BYTES);
        b.data.reset(new uint8_t[b.capacity]);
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
    packer.write(p);
    lines_.push_back(ref);
    return dropped;
}

void History::drop_oldest() {
    lines_.pop_front();
    // Free blocks that no remaining line points into.
    uint32_t keep = lines_.empty() ? first_block_ + static_cast<uint32_t>(blocks_.size()) - 1 : lines_.front().block;
    while (first_block_ < keep) {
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
    first_block_ = 0;
}

size_t History::bytes() const {
    size_t b = lines_.size() * sizeof(LineRef);
    for (const auto& block : blocks_) b += block.used;
    return b;
}

}  // namespace vt
