#include "vt/history.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vt {
namespace {

static_assert(offsetof(Cell, flags) == 4 && offsetof(Cell, fg) == 6 && offsetof(Cell, bg) == 12 &&
              offsetof(Cell, link) == 20 && sizeof(ColorRef) == 6);

// Flags (without WRAPLINE), colours and link of two cells are equal. Compares
// whole words instead of field by field: this runs for every cell moved into history.
inline bool same_style(const Cell& a, const Cell& b) {
    uint64_t a1, b1, a2, b2;
    std::memcpy(&a1, reinterpret_cast<const char*>(&a) + 4, 8);  // flags, fg
    std::memcpy(&b1, reinterpret_cast<const char*>(&b) + 4, 8);
    std::memcpy(&a2, reinterpret_cast<const char*>(&a) + 10, 8);  // end of fg, bg
    std::memcpy(&b2, reinterpret_cast<const char*>(&b) + 10, 8);
    constexpr uint64_t no_wrap = ~static_cast<uint64_t>(flags::WRAPLINE);
    return ((a1 ^ b1) & no_wrap) == 0 && a2 == b2 && a.link == b.link;
}

}  // namespace

CompactRow CompactRow::from(const Row& row) {
    CompactRow out;
    out.assign(row);
    if (out.runs.capacity() > out.runs.size() + 4) out.runs.shrink_to_fit();
    return out;
}

void CompactRow::assign(const Row& row) {
    wrapped = row.wrapped();
    const uint32_t n = row.occupied();
    chars.resize(n);
    runs.clear();
    extras.clear();
    const Cell* cells = row.cells.data();
    bool any_extras = false;
    for (uint32_t i = 0; i < n; ++i) {
        const Cell& c = cells[i];
        chars[i] = c.ch;
        any_extras |= c.has_extras != 0;
        if (i > 0 && same_style(cells[i - 1], c)) continue;
        runs.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(c.flags & ~flags::WRAPLINE), c.fg, c.bg,
                        c.link});
    }
    if (!any_extras) return;
    for (uint32_t i = 0; i < n; ++i) {
        if (!cells[i].has_extras) continue;
        if (const auto* e = row.extras_at(i)) extras.emplace_back(static_cast<uint16_t>(i), *e);
    }
}

void CompactRow::expand(uint32_t columns, Row& out) const {
    out.cells.assign(columns, Cell{});
    out.extras.clear();
    out.dirty = UINT32_MAX;
    uint32_t n = std::min<uint32_t>(columns, static_cast<uint32_t>(chars.size()));
    size_t r = 0;
    for (uint32_t i = 0; i < n; ++i) {
        while (r + 1 < runs.size() && runs[r + 1].start <= i) ++r;
        Cell& c = out.cells[i];
        c.ch = chars[i];
        const StyleRun& s = runs[r];
        c.flags = s.flags;
        c.fg = s.fg;
        c.bg = s.bg;
        c.link = s.link;
    }
    for (const auto& [col, text] : extras) {
        if (col >= n) continue;
        out.cells[col].has_extras = 1;
        out.extras.emplace_back(col, text);
    }
    if (wrapped && columns > 0) out.cells[columns - 1].flags |= flags::WRAPLINE;
}

Cell CompactRow::cell(uint32_t column) const {
    Cell c;
    if (column < chars.size()) {
        c.ch = chars[column];
        auto it = std::upper_bound(runs.begin(), runs.end(), column,
                                   [](uint32_t v, const StyleRun& s) { return v < s.start; });
        const StyleRun& s = *(it - 1);
        c.flags = s.flags;
        c.fg = s.fg;
        c.bg = s.bg;
        c.link = s.link;
        for (const auto& e : extras)
            if (e.first == column) c.has_extras = 1;
    }
    return c;
}

size_t CompactRow::bytes() const {
    size_t b = sizeof(CompactRow) + chars.capacity() * sizeof(char32_t) + runs.capacity() * sizeof(StyleRun);
    for (const auto& e : extras) b += sizeof(e) + e.second.capacity() * sizeof(char32_t);
    return b;
}

size_t History::push(const Row& row) {
    if (limit_ == 0) return 0;
    if (rows_.size() < limit_) {
        rows_.push_back(CompactRow::from(row));
        return 0;
    }
    // Full: the oldest row's buffers are reused for the new one.
    CompactRow recycled = std::move(rows_.front());
    rows_.pop_front();
    recycled.assign(row);
    rows_.push_back(std::move(recycled));
    return 1;
}

size_t History::push(CompactRow row) {
    if (limit_ == 0) return 0;
    size_t dropped = 0;
    if (rows_.size() >= limit_) {
        rows_.pop_front();
        dropped = 1;
    }
    rows_.push_back(std::move(row));
    return dropped;
}

CompactRow History::pop_newest() {
    CompactRow r = std::move(rows_.back());
    rows_.pop_back();
    return r;
}

CompactRow History::pop_oldest() {
    CompactRow r = std::move(rows_.front());
    rows_.pop_front();
    return r;
}

void History::set_limit(size_t limit) {
    limit_ = limit;
    while (rows_.size() > limit_) rows_.pop_front();
}

size_t History::bytes() const {
    size_t b = 0;
    for (const auto& r : rows_) b += r.bytes();
    return b;
}

}  // namespace vt
