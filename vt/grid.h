#pragma once
// Screen rows: full cells in a ring, so scrolling the whole screen moves no cell data.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vt/grid_cell.h"

namespace vt {

// Sets n cells to never-written blanks (Cell{}), copying from a blank template in
// wide moves rather than storing field by field.
void clear_cells(Cell* cells, size_t n);

// Combining marks and joiners that follow a cell's character.
using CellExtras = std::vector<std::pair<uint16_t, std::u32string>>;

struct Row {
    std::vector<Cell> cells;
    CellExtras extras;  // entries are valid only for cells with has_extras set
    // Cells from this column on are never-written blanks (Cell{}); lets reset() and
    // occupied() skip the empty right side of a row. Writers raise it with touch().
    uint32_t dirty = UINT32_MAX;

    void touch(uint32_t end) {
        if (end > dirty) dirty = end;
    }
    void reset(uint32_t columns, const Cell& blank) {
        static const Cell empty{};
        if (blank == empty && cells.size() == columns) {
            clear_cells(cells.data(), std::min<size_t>(dirty, columns));
            dirty = 0;
        } else {
            cells.assign(columns, blank);
            dirty = blank == empty ? 0 : UINT32_MAX;
        }
        extras.clear();
    }
    bool wrapped() const { return !cells.empty() && (cells.back().flags & 0x0010); }
    const std::u32string* extras_at(uint32_t column) const;
    std::u32string& extras_for(uint32_t column);  // creates the entry
    // Index one past the last cell that differs from a never-written blank.
    uint32_t occupied() const;
};

class Grid {
public:
    Grid(uint32_t columns, uint32_t lines);

    uint32_t columns() const { return columns_; }
    uint32_t lines() const { return static_cast<uint32_t>(rows_.size()); }
    Row& operator[](uint32_t line) { return rows_[index(line)]; }
    const Row& operator[](uint32_t line) const { return rows_[index(line)]; }

    // Moves the top line to the bottom (the whole screen scrolls up by one);
    // returns the row that is now at the bottom so the caller can save and reset it.
    Row& rotate_up();
    Row& rotate_down();
    // Scrolls lines [top, bottom) by one; the freed row is reset to `blank`.
    void scroll_region_up(uint32_t top, uint32_t bottom, const Cell& blank);
    void scroll_region_down(uint32_t top, uint32_t bottom, const Cell& blank);

    // Replaces every row (used by resize); rows must each hold `columns` cells.
    void assign(uint32_t columns, std::vector<Row> rows);
    std::vector<Row> take_rows();  // in screen order

private:
    size_t index(uint32_t line) const {
        size_t i = zero_ + line;
        return i >= rows_.size() ? i - rows_.size() : i;
    }
    uint32_t columns_;
    std::vector<Row> rows_;
    size_t zero_ = 0;  // ring position of screen line 0
};

}  // namespace vt
