// Cursor motion, scrolling and editing control functions (CUP, IND, IL, ICH, ED, EL, DECSTBM,
// DECSLRM, SL/SR, DECIC/DECDC, ...).
//
// Left and right margins (DECLRMM with DECSLRM) bound what the cursor is inside of: motion stops
// at a margin only when the cursor starts inside it, and the scrolling and editing functions move
// only the cells between the margins.
#include <algorithm>

#include "vt/term.h"

namespace vt {

void Term::carriage_return() {
    // To the left margin, unless the cursor is left of it (origin mode always goes there).
    cursor_.col = cursor_.origin || cursor_.col >= left_ ? left_ : 0;
    cursor_.pending_wrap = false;
}

void Term::backspace() {
    backward(1);
}

// BS and CUB. With reverse wraparound (45) and autowrap (7) both set, moving left of the
// left margin continues at the right margin of the line above, and from the top line at the
// bottom line, as if the lines between the margins were one ring; a pending wrap counts as
// one step.
void Term::backward(uint32_t n) {
    const bool reverse = reverse_wrap_ && (mode_ & mode::LINE_WRAP);
    if (reverse && cursor_.pending_wrap) --n;
    cursor_.pending_wrap = false;
    const uint32_t left = left_bound();
    if (cursor_.col >= left + n) {
        cursor_.col -= n;
        return;
    }
    if (!reverse) {
        cursor_.col = left;
        return;
    }
    // The ring is the scrolling region when the cursor is inside it, else the whole screen.
    const bool in_region = cursor_.row >= top_ && cursor_.row < bottom_;
    const uint32_t top = in_region ? top_ : 0, lines = in_region ? bottom_ - top_ : rows_;
    const int64_t width = static_cast<int64_t>(right_) - left;
    const int64_t ring = width * lines;
    int64_t offset = width * (cursor_.row - top) + (static_cast<int64_t>(cursor_.col) - left) - n;
    if (offset < 0) offset = ring - 1 - ((-offset - 1) % ring);
    cursor_.row = static_cast<uint32_t>(offset / width) + top;
    cursor_.col = static_cast<uint32_t>(offset % width) + left;
}

void Term::linefeed() {
    cursor_.pending_wrap = false;
    if (cursor_.row + 1 == bottom_) {
        if (in_lr_margins()) scroll_up(1);
    } else if (cursor_.row + 1 < rows_) {
        ++cursor_.row;
    }
}

void Term::reverse_index() {
    cursor_.pending_wrap = false;
    if (cursor_.row == top_) {
        if (in_lr_margins()) scroll_down(1);
    } else if (cursor_.row > 0) {
        --cursor_.row;
    }
}

// HT and CHT stop at the right margin, also coming from beyond it (xterm moves the cursor
// back onto the margin then). With a wrap pending, tabs do nothing and the wrap stays.
void Term::tab(uint16_t n) {
    if (cursor_.pending_wrap) return;
    uint32_t col = cursor_.col;
    for (; n > 0 && col + 1 < cols_; --n) {
        do ++col;
        while (col + 1 < cols_ && !tabs_[col]);
    }
    cursor_.col = std::min(col, right_ - 1);
}

// CBT goes back to earlier tab stops, down to the first column (the left margin does not stop it).
void Term::back_tab(uint16_t n) {
    if (cursor_.pending_wrap) return;
    while (n-- > 0 && cursor_.col > 0) {
        do --cursor_.col;
        while (cursor_.col > 0 && !tabs_[cursor_.col]);
    }
}

void Term::goto_pos(int64_t r, int64_t c) {
    const bool origin = cursor_.origin;
    const uint32_t top = origin ? top_ : 0, bottom = origin ? bottom_ : rows_;
    const uint32_t left = origin ? left_ : 0, right = origin ? right_ : cols_;
    cursor_.row = static_cast<uint32_t>(std::clamp<int64_t>(r + top, top, bottom - 1));
    cursor_.col = static_cast<uint32_t>(std::clamp<int64_t>(c + left, left, right - 1));
    cursor_.pending_wrap = false;
}

void Term::goto_row(int64_t r) {
    goto_pos(r, static_cast<int64_t>(cursor_.col) - (cursor_.origin ? left_ : 0));
}

void Term::goto_col(int64_t c) {
    goto_pos(static_cast<int64_t>(cursor_.row) - (cursor_.origin ? top_ : 0), c);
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
    const uint32_t last = right_bound() - 1;
    cursor_.col = cursor_.col + std::min(n, last - std::min(last, cursor_.col));
    cursor_.pending_wrap = false;
}

void Term::move_backward(uint32_t n) { backward(n); }

// VPR and HPR move as VPA and HPA would, to the screen's edge (the margins' in origin mode).
void Term::move_down_to_edge(uint32_t n) {
    goto_row(static_cast<int64_t>(cursor_.row) - (cursor_.origin ? top_ : 0) + n);
}

void Term::move_forward_to_edge(uint32_t n) {
    goto_col(static_cast<int64_t>(cursor_.col) - (cursor_.origin ? left_ : 0) + n);
}

// ---------------------------------------------------------------- scrolling and editing

// Blanks both halves of a wide character that straddles the boundary before `col`.
void Term::cut_wide_at(Row& r, uint32_t col) {
    if (col == 0 || col >= cols_ || !(r.cells[col].flags & flags::WIDE_CHAR_SPACER)) return;
    r.touch(col + 1);
    r.cells[col - 1] = r.cells[col] = blank();
}

// Moves the cells between the left and right margins of lines [top, bottom) up or down by
// n lines; the lines freed are blanked. Wide characters cut by a margin lose both halves.
void Term::scroll_rect(uint32_t top, uint32_t bottom, uint32_t n, bool up) {
    if (top >= bottom) return;
    n = std::min(n, bottom - top);
    const Cell b = blank();
    for (uint32_t l = top; l < bottom; ++l) {
        Row& r = row(l);
        r.touch(right_);
        cut_wide_at(r, left_);
        cut_wide_at(r, right_);
    }
    auto move = [&](uint32_t to, uint32_t from) {
        Row& d = row(to);
        Row& s = row(from);
        std::copy(s.cells.begin() + left_, s.cells.begin() + right_, d.cells.begin() + left_);
        std::erase_if(d.extras, [&](const auto& e) { return e.first >= left_ && e.first < right_; });
        for (const auto& e : s.extras)
            if (e.first >= left_ && e.first < right_) d.extras.push_back(e);
    };
    auto clear = [&](uint32_t l) {
        Row& r = row(l);
        std::fill(r.cells.begin() + left_, r.cells.begin() + right_, b);
        std::erase_if(r.extras, [&](const auto& e) { return e.first >= left_ && e.first < right_; });
    };
    if (up) {
        for (uint32_t l = top; l + n < bottom; ++l) move(l, l + n);
        for (uint32_t l = bottom - n; l < bottom; ++l) clear(l);
    } else {
        for (uint32_t l = bottom; l-- > top + n;) move(l, l - n);
        for (uint32_t l = top; l < top + n; ++l) clear(l);
    }
    last_row_ = -1;
    dirty_ = true;
}

void Term::scroll_up(uint32_t n) {
    n = std::min(n, bottom_ - top_);
    if (margins_) return scroll_rect(top_, bottom_, n, true);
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
    if (margins_) return scroll_rect(top_, bottom_, n, false);
    Cell b = blank();
    for (uint32_t i = 0; i < n; ++i) grid_->scroll_region_down(top_, bottom_, b);
    last_row_ = -1;
    dirty_ = true;
}

// IL and DL: the part of the region from the cursor's line down moves; nothing
// happens when the cursor is outside the margins.
void Term::shift_lines_at_cursor(uint32_t n, bool insert) {
    if (cursor_.row < top_ || cursor_.row >= bottom_ || !in_lr_margins()) return;
    n = std::min(n, bottom_ - cursor_.row);
    if (margins_) {
        scroll_rect(cursor_.row, bottom_, n, !insert);
    } else {
        Cell b = blank();
        for (uint32_t i = 0; i < n; ++i) {
            if (insert)
                grid_->scroll_region_down(cursor_.row, bottom_, b);
            else
                grid_->scroll_region_up(cursor_.row, bottom_, b);
        }
    }
    cursor_.col = left_;
    cursor_.pending_wrap = false;
}

void Term::insert_lines(uint32_t n) {
    shift_lines_at_cursor(n, true);
}

void Term::delete_lines(uint32_t n) {
    shift_lines_at_cursor(n, false);
}

// Cells [at, end) of a row move right by n; n blanks fill in at `at` and what passes `end`
// is lost. A wide character cut at either edge loses both halves.
void Term::shift_row_right(Row& r, uint32_t at, uint32_t end, uint32_t n) {
    if (at >= end) return;
    n = std::min(n, end - at);
    const Cell b = blank();
    const bool wrapped = r.wrapped();
    Cell* c = r.cells.data();
    r.touch(end);
    cut_wide_at(r, at);
    cut_wide_at(r, end);
    if (end - n > at && (c[end - n - 1].flags & flags::WIDE_CHAR)) c[end - n - 1] = b;
    std::move_backward(c + at, c + end - n, c + end);
    std::erase_if(r.extras,
                  [&](const auto& e) { return e.first >= at && e.first < end && e.first + n >= end; });
    for (auto& [col, s] : r.extras)
        if (col >= at && col < end) col = static_cast<uint16_t>(col + n);
    std::fill(c + at, c + at + n, b);
    c[cols_ - 1].flags &= static_cast<uint16_t>(~flags::WRAPLINE);
    if (wrapped) c[cols_ - 1].flags |= flags::WRAPLINE;
}

// Cells [at + n, end) of a row move left to `at`; blanks fill in before `end`.
void Term::shift_row_left(Row& r, uint32_t at, uint32_t end, uint32_t n) {
    if (at >= end) return;
    n = std::min(n, end - at);
    const Cell b = blank();
    const bool wrapped = r.wrapped();
    Cell* c = r.cells.data();
    r.touch(end);
    if (at > 0 && (c[at].flags & flags::WIDE_CHAR_SPACER)) c[at - 1] = b;
    if (at + n < end && (c[at + n].flags & flags::WIDE_CHAR_SPACER)) c[at + n] = b;
    if (end < cols_ && (c[end].flags & flags::WIDE_CHAR_SPACER)) c[end - 1] = c[end] = b;
    std::move(c + at + n, c + end, c + at);
    std::erase_if(r.extras, [&](const auto& e) { return e.first >= at && e.first < at + n; });
    for (auto& [col, s] : r.extras)
        if (col >= at + n && col < end) col = static_cast<uint16_t>(col - n);
    std::fill(c + end - n, c + end, b);
    c[cols_ - 1].flags &= static_cast<uint16_t>(~flags::WRAPLINE);
    if (wrapped) c[cols_ - 1].flags |= flags::WRAPLINE;
}

void Term::insert_blank(uint32_t n) {
    cursor_.pending_wrap = false;
    if (!in_lr_margins()) return;
    shift_row_right(row(cursor_.row), cursor_.col, right_, n);
}

void Term::delete_chars(uint32_t n) {
    cursor_.pending_wrap = false;
    if (!in_lr_margins()) return;
    shift_row_left(row(cursor_.row), cursor_.col, right_, n);
}

// SL, SR, DECIC and DECDC act on the lines of the scrolling region, between the margins;
// nothing happens while the cursor is outside them.
void Term::scroll_left(uint32_t n) {
    if (cursor_.row < top_ || cursor_.row >= bottom_ || !in_lr_margins()) return;
    for (uint32_t l = top_; l < bottom_; ++l) shift_row_left(row(l), left_, right_, n);
}

void Term::scroll_right(uint32_t n) {
    if (cursor_.row < top_ || cursor_.row >= bottom_ || !in_lr_margins()) return;
    for (uint32_t l = top_; l < bottom_; ++l) shift_row_right(row(l), left_, right_, n);
}

void Term::insert_columns(uint32_t n) {
    if (cursor_.row < top_ || cursor_.row >= bottom_ || !in_lr_margins()) return;
    for (uint32_t l = top_; l < bottom_; ++l) shift_row_right(row(l), cursor_.col, right_, n);
}

void Term::delete_columns(uint32_t n) {
    if (cursor_.row < top_ || cursor_.row >= bottom_ || !in_lr_margins()) return;
    for (uint32_t l = top_; l < bottom_; ++l) shift_row_left(row(l), cursor_.col, right_, n);
}

void Term::erase_chars(uint32_t n) {
    n = std::max<uint32_t>(n, 1);
    clear_row_range(row(cursor_.row), cursor_.col, cursor_.col + std::min(n, cols_ - cursor_.col));
    cursor_.pending_wrap = false;
}

// Blanks the cells of [from, to) that DECSCA did not protect.
void Term::erase_unprotected(Row& r, uint32_t from, uint32_t to) {
    to = std::min(to, cols_);
    uint32_t i = from;
    while (i < to) {
        if (r.cells[i].flags & flags::PROTECTED) {
            ++i;
            continue;
        }
        uint32_t j = i;
        while (j < to && !(r.cells[j].flags & flags::PROTECTED)) ++j;
        clear_row_range(r, i, j);
        std::erase_if(r.extras, [&](const auto& e) { return e.first >= i && e.first < j; });
        i = j;
    }
}

void Term::erase_in_line(uint16_t how, bool selective) {
    Row& r = row(cursor_.row);
    uint32_t from = 0, to = cols_;
    switch (how) {
        case 0:
            from = cursor_.col;
            break;
        case 1:
            to = cursor_.col + 1;
            break;
        case 2:
            break;
        default:
            return;
    }
    if (selective)
        erase_unprotected(r, from, to);
    else
        clear_row_range(r, from, to);
    if (how != 1) r.cells[cols_ - 1].flags &= static_cast<uint16_t>(~flags::WRAPLINE);
    cursor_.pending_wrap = false;
}

void Term::erase_in_display(uint16_t how, bool selective) {
    Cell b = blank();
    auto erase_row = [&](uint32_t l) {
        if (selective) {
            Row& r = row(l);
            erase_unprotected(r, 0, cols_);
            r.cells[cols_ - 1].flags &= static_cast<uint16_t>(~flags::WRAPLINE);
        } else {
            row(l).reset(cols_, b);
        }
    };
    switch (how) {
        case 0:
            erase_in_line(0, selective);
            for (uint32_t l = cursor_.row + 1; l < rows_; ++l) erase_row(l);
            break;
        case 1:
            for (uint32_t l = 0; l < cursor_.row; ++l) erase_row(l);
            erase_in_line(1, selective);
            break;
        case 2:
            for (uint32_t l = 0; l < rows_; ++l) erase_row(l);
            break;
        case 3:
            if (!selective) clear_history();
            break;
        default:
            return;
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

void Term::set_lr_margins(uint32_t left, uint32_t right) {
    if (!lr_mode_) return;
    uint32_t l = left == 0 ? 1 : left;
    uint32_t r = right == 0 ? cols_ : std::min(right, cols_);
    if (l >= r) return;
    left_ = l - 1;
    right_ = r;
    margins_ = left_ > 0 || right_ < cols_;
    goto_pos(0, 0);
}

void Term::set_lr_mode(bool on) {
    lr_mode_ = on;
    if (!on) {
        left_ = 0;
        right_ = cols_;
        margins_ = false;
    }
}

void Term::reset_margins() {
    top_ = 0;
    bottom_ = rows_;
    left_ = 0;
    right_ = cols_;
    margins_ = false;
}

void Term::protect(uint16_t how) {
    if (how == 1)
        cursor_.pen.flags |= flags::PROTECTED;
    else if (how == 0 || how == 2)
        cursor_.pen.flags &= static_cast<uint16_t>(~flags::PROTECTED);
}

// DECSC, CSI s and mode 1048: one saved cursor per screen.
void Term::save_cursor() {
    CursorData& slot = alt_ ? saved_alt_ : saved_primary_;
    slot = cursor_;
    slot.saved = true;
}

void Term::restore_cursor() {
    const CursorData& slot = alt_ ? saved_alt_ : saved_primary_;
    if (!slot.saved) {
        // Nothing saved: home, default attributes and character sets.
        cursor_.pen = Cell{};
        cursor_.charsets = Charsets{};
        cursor_.origin = false;
        mode_ &= ~mode::ORIGIN;
        goto_pos(0, 0);
        return;
    }
    // The pending wrap comes back too: a character after DECRC wraps as it would have.
    cursor_ = slot;
    cursor_.saved = false;
    if (slot.origin)
        mode_ |= mode::ORIGIN;
    else
        mode_ &= ~mode::ORIGIN;
    if (cursor_.row >= rows_ || cursor_.col >= cols_) cursor_.pending_wrap = false;
    cursor_.row = std::min(cursor_.row, rows_ - 1);
    cursor_.col = std::min(cursor_.col, cols_ - 1);
}

void Term::screen_alignment() {
    Cell e;
    e.ch = U'E';
    for (uint32_t l = 0; l < rows_; ++l) row(l).reset(cols_, e);
    reset_margins();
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
