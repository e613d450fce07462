#pragma once
// Scrollback history: rows that left the top of the primary screen, stored
// compactly (trailing blanks dropped, one style record per run of equal style).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "vt/grid.h"

namespace vt {

struct StyleRun {
    uint16_t start;  // first column of the run
    uint16_t flags;  // cell flags without WRAPLINE
    ColorRef fg;
    ColorRef bg;
    uint32_t link;
};

struct CompactRow {
    std::vector<char32_t> chars;  // trailing blank cells not stored
    std::vector<StyleRun> runs;
    CellExtras extras;
    bool wrapped = false;

    static CompactRow from(const Row& row);
    void assign(const Row& row);  // reuses this row's buffers
    // Expands into `out` with `columns` cells (blank padding, WRAPLINE on the last cell).
    void expand(uint32_t columns, Row& out) const;
    Cell cell(uint32_t column) const;
    size_t bytes() const;
};

class History {
public:
    explicit History(size_t limit) : limit_(limit) {}

    size_t size() const { return rows_.size(); }
    size_t limit() const { return limit_; }
    // Returns how many lines were dropped at the old end (0 or 1).
    size_t push(const Row& row);
    size_t push(CompactRow row);
    // index 0 is the newest line (grid line -1).
    const CompactRow& at(size_t index) const { return rows_[rows_.size() - 1 - index]; }
    CompactRow pop_newest();
    CompactRow pop_oldest();
    void set_limit(size_t limit);
    void clear() { rows_.clear(); }
    size_t bytes() const;

private:
    size_t limit_;
    std::deque<CompactRow> rows_;
};

}  // namespace vt
