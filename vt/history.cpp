#include "vt/history.h"

#include <algorithm>

namespace vt {
namespace {

bool same_style(const StyleRun& run, const Cell& c) {
    return run.flags == (c.flags & ~flags::WRAPLINE) && run.fg == c.fg && run.bg == c.bg && run.link == c.link;
}

}  // namespace

CompactRow CompactRow::from(const Row& row) {
    CompactRow out;
    out.wrapped = row.wrapped();
    uint32_t n = row.occupied();
    out.chars.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const Cell& c = row.cells[i];
        out.chars.push_back(c.ch);
        if (out.runs.empty() || !same_style(out.runs.back(), c))
            out.runs.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(c.flags & ~flags::WRAPLINE), c.fg,
                                c.bg, c.link});
        if (c.has_extras) {
            if (const auto* e = row.extras_at(i)) out.extras.emplace_back(static_cast<uint16_t>(i), *e);
        }
    }
    out.runs.shrink_to_fit();
    return out;
}

void CompactRow::expand(uint32_t columns, Row& out) const {
    out.cells.assign(columns, Cell{});
    out.extras.clear();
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

size_t History::push(const Row& row) { return push(CompactRow::from(row)); }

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
