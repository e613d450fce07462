// Cursor motion, scrolling and editing control functions (CUP, IND, IL, ICH, ED, EL, DECSTBM, ...).
#include <algorithm>

#include "vt/term.h"

namespace vt {

void Term::carriage_return() {
    cursor_.col = 0;
    cursor_.pending_wrap = false;
}

void Term::backspace() {
    if (cursor_.col > 0) --cursor_.col;
    cursor_.pending_wrap = false;
}

void Term::linefeed() {
    cursor_.pending_wrap = false;
    if (cursor_.row + 1 == bottom_)
        scroll_up(1);
    else if (cursor_.row + 1 < rows_)
        ++cursor_.row;
}

void Term::reverse_index() {
    cursor_.pending_wrap = false;
    if (cursor_.row == top_)
        scroll_down(1);
    else if (cursor_.row > 0)
        --cursor_.row;
}

void Term::tab(uint16_t n) {
    cursor_.pending_wrap = false;
    while (n-- > 0 && cursor_.col + 1 < cols_) {
        do ++cursor_.col;
        while (cursor_.col + 1 < cols_ && !tabs_[cursor_.col]);
    }
}

void Term::back_tab(uint16_t n) {
    cursor_.pending_wrap = false;
    while (n-- > 0 && cursor_.col > 0) {
        do --cursor_.col;
        while (cursor_.col > 0 && !tabs_[cursor_.col]);
    }
}

void Term::goto_pos(int64_t r, int64_t c) {
    uint32_t lo = cursor_.origin ? top_ : 0;
    uint32_t hi = cursor_.origin ? bottom_ - 1 : rows_ - 1;
    cursor_.row = static_cast<uint32_t>(std::clamp<int64_t>(r + lo, lo, hi));
    cursor_.col = static_cast<uint32_t>(std::clamp<int64_t>(c, 0, cols_ - 1));
    cursor_.pending_wrap = false;
}

void Term::goto_row(int64_t r) { goto_pos(r, cursor_.col); }

void Term::goto_col(int64_t c) {
    cursor_.col = static_cast<uint32_t>(std::clamp<int64_t>(c, 0, cols_ - 1));
    cursor_.pending_wrap = false;
}

void Term::move_up(uint32_t n) {
    uint32_t lo = cursor_.row >= top_ ? top_ : 0;
    cursor_.row = cursor_.row - std::min(n, cursor_.row - lo);
    cursor_.pending_wrap = false;
}

void Term::move_down(uint32_t n) {
    uint32_t hi = cursor_.row < bottom_ ? bottom_ - 1 : rows_ - 1;
    cursor_.row = cursor_.row + std::min(n, hi - cursor_.row);
    cursor_.pending_wrap = false;
}

void Term::move_forward(uint32_t n) {
    cursor_.col = cursor_.col + std::min(n, cols_ - 1 - cursor_.col);
    cursor_.pending_wrap = false;
}

void Term::move_backward(uint32_t n) {
    cursor_.col = cursor_.col - std::min(n, cursor_.col);
    cursor_.pending_wrap = false;
}

// ---------------------------------------------------------------- scrolling and editing

void Term::scroll_up(uint32_t n) {
    n = std::min(n, bottom_ - top_);
    Cell b = blank();
    if (top_ == 0 && bottom_ == rows_) {
        for (uint32_t i = 0; i < n; ++i) {
            Row& r = grid_->rotate_up();
            if (!alt_) push_history(r);
            r.reset(cols_, b);
        }
    } else {
        for (uint32_t i = 0; i < n; ++i) grid_->scroll_region_up(top_, bottom_, b);
    }
    last_row_ = -1;
    dirty_ = true;
}

void Term::scroll_down(uint32_t n) {
    n = std::min(n, bottom_ - top_);
    Cell b = blank();
    for (uint32_t i = 0; i < n; ++i) grid_->scroll_region_down(top_, bottom_, b);
    last_row_ = -1;
    dirty_ = true;
}

// IL and DL: the part of the region from the cursor's line down moves; nothing
// happens outside the region.
void Term::shift_lines_at_cursor(uint32_t n, bool insert) {
    if (cursor_.row < top_ || cursor_.row >= bottom_) return;
    n = std::min(n, bottom_ - cursor_.row);
    Cell b = blank();
    for (uint32_t i = 0; i < n; ++i) {
        if (insert) grid_->scroll_region_down(cursor_.row, bottom_, b);
        else grid_->scroll_region_up(cursor_.row, bottom_, b);
    }
    cursor_.col = 0;
    cursor_.pending_wrap = false;
}

void Term::insert_lines(uint32_t n) { shift_lines_at_cursor(n, true); }

void Term::delete_lines(uint32_t n) { shift_lines_at_cursor(n, false); }

void Term::insert_blank(uint32_t n) {
    Row& r = row(cursor_.row);
    uint32_t col = cursor_.col;
    n = std::min(n, cols_ - col);
    r.touch(cols_);
    bool wrapped = r.wrapped();
    if (col > 0 && (r.cells[col].flags & flags::WIDE_CHAR_SPACER)) r.cells[col - 1] = blank();
    // The wide character pushed half off the right edge loses both halves.
    if (cols_ - n > 0 && (r.cells[cols_ - n - 1].flags & flags::WIDE_CHAR)) r.cells[cols_ - n - 1] = blank();
    std::move_backward(r.cells.begin() + col, r.cells.end() - n, r.cells.end());
    // Marks move with their cells; those pushed off the edge go with them.
    std::erase_if(r.extras, [&](const auto& e) { return e.first >= col && e.first + n >= cols_; });
    for (auto& [c, s] : r.extras)
        if (c >= col) c = static_cast<uint16_t>(c + n);
    for (uint32_t i = col; i < col + n; ++i) r.cells[i] = blank();
    r.cells[cols_ - 1].flags &= static_cast<uint16_t>(~flags::WRAPLINE);
    if (wrapped) r.cells[cols_ - 1].flags |= flags::WRAPLINE;
    cursor_.pending_wrap = false;
}

void Term::delete_chars(uint32_t n) {
    Row& r = row(cursor_.row);
    uint32_t col = cursor_.col;
    n = std::min(n, cols_ - col);
    r.touch(cols_);
    if (col > 0 && (r.cells[col].flags & flags::WIDE_CHAR_SPACER)) r.cells[col - 1] = blank();
    if (col + n < cols_ && (r.cells[col + n].flags & flags::WIDE_CHAR_SPACER)) r.cells[col + n] = blank();
    bool wrapped = r.wrapped();
    std::move(r.cells.begin() + col + n, r.cells.end(), r.cells.begin() + col);
    std::erase_if(r.extras, [&](const auto& e) { return e.first >= col && e.first < col + n; });
    for (auto& [c, s] : r.extras)
        if (c >= col + n) c = static_cast<uint16_t>(c - n);
    for (uint32_t i = cols_ - n; i < cols_; ++i) r.cells[i] = blank();
    if (wrapped) r.cells[cols_ - 1].flags |= flags::WRAPLINE;
    cursor_.pending_wrap = false;
}

void Term::erase_chars(uint32_t n) {
    n = std::max<uint32_t>(n, 1);
    clear_row_range(row(cursor_.row), cursor_.col, cursor_.col + std::min(n, cols_ - cursor_.col));
    cursor_.pending_wrap = false;
}

void Term::erase_in_line(uint16_t how) {
    Row& r = row(cursor_.row);
    switch (how) {
    case 0: clear_row_range(r, cursor_.col, cols_); break;
    case 1: clear_row_range(r, 0, cursor_.col + 1); break;
    case 2: clear_row_range(r, 0, cols_); break;
    default: return;
    }
    if (how != 1) r.cells[cols_ - 1].flags &= static_cast<uint16_t>(~flags::WRAPLINE);
    cursor_.pending_wrap = false;
}

void Term::erase_in_display(uint16_t how) {
    Cell b = blank();
    switch (how) {
    case 0:
        erase_in_line(0);
        for (uint32_t l = cursor_.row + 1; l < rows_; ++l) row(l).reset(cols_, b);
        break;
    case 1:
        for (uint32_t l = 0; l < cursor_.row; ++l) row(l).reset(cols_, b);
        erase_in_line(1);
        break;
    case 2:
        for (uint32_t l = 0; l < rows_; ++l) row(l).reset(cols_, b);
        break;
    case 3: clear_history(); break;
    default: return;
    }
    cursor_.pending_wrap = false;
    dirty_ = true;
}

void Term::set_scrolling_region(uint32_t top, uint32_t bottom) {
    uint32_t t = top == 0 ? 1 : top;
    uint32_t b = bottom == 0 ? rows_ : std::min(bottom, rows_);
    if (t >= b) return;
    top_ = t - 1;
    bottom_ = b;
    goto_pos(0, 0);
}

void Term::save_cursor() { (alt_ ? saved_alt_ : saved_primary_) = cursor_; }

void Term::restore_cursor() {
    cursor_ = alt_ ? saved_alt_ : saved_primary_;
    cursor_.row = std::min(cursor_.row, rows_ - 1);
    cursor_.col = std::min(cursor_.col, cols_ - 1);
}

void Term::screen_alignment() {
    Cell e;
    e.ch = U'E';
    for (uint32_t l = 0; l < rows_; ++l) row(l).reset(cols_, e);
    top_ = 0;
    bottom_ = rows_;
    cursor_.origin = false;
    mode_ &= ~mode::ORIGIN;
    goto_pos(0, 0);
}

void Term::set_tab_stop() {
    if (cursor_.col < cols_) tabs_[cursor_.col] = true;
}

void Term::clear_tab_stops(uint16_t how) {
    if (how == 0)
        tabs_[cursor_.col] = false;
    else if (how == 3)
        tabs_.assign(cols_, false);
}

}  // namespace vt
