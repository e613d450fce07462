#include "vt/grid.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "vt/cell.h"

namespace vt {

void clear_cells(Cell* cells, size_t n) {
    static_assert(std::is_trivially_copyable_v<Cell>);
    static const std::array<Cell, 128> blanks{};
    while (n > 0) {
        // For n = 300 the passes copy 128, 128 and 44 cells.
        const size_t k = std::min(n, blanks.size());
        std::memcpy(static_cast<void*>(cells), blanks.data(), k * sizeof(Cell));
        cells += k;
        n -= k;
    }
}

const std::u32string* Row::extras_at(uint32_t column) const {
    for (const auto& [c, s] : extras)
        if (c == column) return &s;
    return nullptr;
}

std::u32string& Row::extras_for(uint32_t column) {
    // Columns are unique; the entry wanted is most often the one added last
    // (a second mark on the character just printed), so look from the back.
    for (auto it = extras.rbegin(); it != extras.rend(); ++it)
        if (it->first == column) return it->second;
    // Appending may reallocate, so references from earlier calls do not survive it.
    extras.emplace_back(static_cast<uint16_t>(column), std::u32string());
    return extras.back().second;
}

uint32_t Row::occupied() const {
    static const Cell blank{};
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(cells.size(), dirty));
    while (n > 0) {
        const Cell& c = cells[n - 1];
        // The foreground is not compared: a cell without character or flags shows none of it.
        if (c.ch != 0 || c.flags != 0 || !(c.bg == blank.bg) || c.link != 0) break;
        --n;
    }
    return n;
}

Grid::Grid(uint32_t columns, uint32_t lines) : columns_(columns), rows_(lines) {
    for (auto& r : rows_) r.reset(columns, Cell{});
}

Row& Grid::rotate_up() {
    Row& old_top = rows_[zero_];
    zero_ = zero_ + 1 == rows_.size() ? 0 : zero_ + 1;
    return old_top;
}

Row& Grid::rotate_down() {
    zero_ = zero_ == 0 ? rows_.size() - 1 : zero_ - 1;
    return rows_[zero_];
}

void Grid::scroll_region_up(uint32_t top, uint32_t bottom, const Cell& blank) {
    // Needs top < bottom. The swaps carry the top row down to bottom - 1, where its cell buffer is
    // reused.
    for (uint32_t l = top; l + 1 < bottom; ++l) std::swap((*this)[l], (*this)[l + 1]);
    (*this)[bottom - 1].reset(columns_, blank);
}

void Grid::scroll_region_down(uint32_t top, uint32_t bottom, const Cell& blank) {
    for (uint32_t l = bottom - 1; l > top; --l) std::swap((*this)[l], (*this)[l - 1]);
    (*this)[top].reset(columns_, blank);
}

void Grid::assign(uint32_t columns, std::vector<Row> rows) {
    columns_ = columns;
    rows_ = std::move(rows);
    zero_ = 0;
}

std::vector<Row> Grid::take_rows() {
    std::rotate(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(zero_), rows_.end());
    zero_ = 0;
    // Leaves the grid without rows until assign() is called.
    return std::move(rows_);
}

}  // namespace vt
