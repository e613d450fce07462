#include "vt/term.h"

#include <algorithm>

#include "vt/charsets.h"
#include "vt/width.h"

namespace vt {
namespace {

// Combining marks kept on one cell; a flood of marks beyond this is dropped so
// one cell cannot grow without bound.
constexpr size_t MAX_CELL_EXTRAS = 32;
// Distinct hyperlinks kept; later ones are shown as plain text.
constexpr size_t MAX_HYPERLINKS = 65536;

}  // namespace

Term::Term(uint32_t columns, uint32_t lines, Listener* listener, Config config)
    : cols_(std::max<uint32_t>(columns, 1)),
      rows_(std::max<uint32_t>(lines, 1)),
      primary_(cols_, rows_),
      alternate_(cols_, rows_),
      grid_(&primary_),
      history_(config.scrollback),
      bottom_(rows_),
      config_(std::move(config)),
      listener_(listener) {
    reset_tabs();
}

Cell Term::blank() const {
    Cell c;
    c.bg = cursor_.pen.bg;
    return c;
}

void Term::reset_tabs() {
    tabs_.assign(cols_, false);
    for (uint32_t i = 8; i < cols_; i += 8) tabs_[i] = true;
}

// ---------------------------------------------------------------- printing

void Term::print(char32_t c) {
    if (cursor_.charsets.special_active()) c = map_dec_special(c);
    int width = char_width(c);
    if (width < 0) {
        if (c >= 0x80 && c <= 0x9F) return;  // C1 controls have no glyph
        width = 1;
    }
    if (width == 0 || last_was_joiner_) {
        last_was_joiner_ = false;
        attach_to_last(c);
        return;
    }
    write_cell(c, width);
}

void Term::attach_to_last(char32_t c) {
    uint32_t r = cursor_.row, col = cursor_.col;
    if (last_row_ >= 0 && last_row_ < rows_ && last_col_ < cols_) {
        r = static_cast<uint32_t>(last_row_);
        col = last_col_;
    }
    Row& rw = row(r);
    Cell& cell = rw.cells[col];
    if (cell.flags & flags::WIDE_CHAR_SPACER && col > 0) return attach_to_last_at(rw, col - 1, c);
    attach_to_last_at(rw, col, c);
}

void Term::attach_to_last_at(Row& rw, uint32_t col, char32_t c) {
    Cell& cell = rw.cells[col];
    rw.touch(col + 1);
    if (cell.ch == 0) cell.ch = U' ';
    std::u32string* extras = cell.has_extras ? &rw.extras_for(col) : nullptr;
    if (!extras) {
        extras = &rw.extras_for(col);
        extras->clear();
        cell.has_extras = 1;
    }
    if (extras->size() < MAX_CELL_EXTRAS) extras->push_back(c);
    if (c == 0x200D) last_was_joiner_ = true;
    dirty_ = true;
}

void Term::wrap_to_next_line() {
    Row& r = row(cursor_.row);
    r.cells[cols_ - 1].flags |= flags::WRAPLINE;
    r.touch(cols_);
    cursor_.col = 0;
    cursor_.pending_wrap = false;
    linefeed();
}

void Term::write_cell(char32_t c, int width) {
    if (width == 2 && cols_ < 2) return;  // cannot be shown; skipping keeps the grid sound
    if (cursor_.pending_wrap) {
        if (mode_ & mode::LINE_WRAP)
            wrap_to_next_line();
        else
            cursor_.pending_wrap = false;
    }
    if (width == 2 && cursor_.col + 1 >= cols_) {
        if (mode_ & mode::LINE_WRAP) {
            Row& r = row(cursor_.row);
            clear_row_range(r, cursor_.col, cols_);
            r.cells[cursor_.col].flags |= flags::LEADING_WIDE_CHAR_SPACER;
            r.touch(cols_);
            wrap_to_next_line();
        } else {
            cursor_.col = cols_ - 2;
        }
    }
    Row& r = row(cursor_.row);
    uint32_t col = cursor_.col;
    // The wrap mark belongs to the row, not to the character written over it.
    bool wrapped = r.wrapped();
    if (mode_ & mode::INSERT) insert_blank(static_cast<uint32_t>(width));
    split_wide_at_edges(r, col, col + static_cast<uint32_t>(width));
    r.touch(col + static_cast<uint32_t>(width));
    Cell& cell = r.cells[col];
    cell = cursor_.pen;
    cell.ch = c;
    cell.has_extras = 0;
    if (width == 2) {
        cell.flags |= flags::WIDE_CHAR;
        Cell& spacer = r.cells[col + 1];
        spacer = cursor_.pen;
        spacer.ch = U' ';
        spacer.has_extras = 0;
        spacer.flags |= flags::WIDE_CHAR_SPACER;
    }
    if (wrapped) r.cells[cols_ - 1].flags |= flags::WRAPLINE;
    last_row_ = cursor_.row;
    last_col_ = col;
    last_char_ = c;
    uint32_t next = col + static_cast<uint32_t>(width);
    if (next >= cols_) {
        cursor_.col = cols_ - 1;
        cursor_.pending_wrap = true;
    } else {
        cursor_.col = next;
    }
    dirty_ = true;
}

void Term::print_ascii(const uint8_t* s, size_t n) {
    if (cursor_.charsets.special_active() || (mode_ & mode::INSERT) || last_was_joiner_) {
        for (size_t i = 0; i < n; ++i) print(s[i]);
        return;
    }
    dirty_ = true;
    while (n > 0) {
        if (cursor_.pending_wrap) {
            if (mode_ & mode::LINE_WRAP) {
                wrap_to_next_line();
            } else {
                // Without autowrap only the last character of the run lands in the last column.
                write_cell(s[n - 1], 1);
                return;
            }
        }
        Row& r = row(cursor_.row);
        uint32_t col = cursor_.col;
        uint32_t room = cols_ - col;
        uint32_t k = static_cast<uint32_t>(std::min<size_t>(n, room));
        bool wrapped = r.wrapped();
        split_wide_at_edges(r, col, col + k);
        r.touch(col + k);
        Cell* cell = r.cells.data() + col;
        const Cell& pen = cursor_.pen;
        for (uint32_t i = 0; i < k; ++i) {
            cell[i] = pen;
            cell[i].ch = s[i];
        }
        if (wrapped) r.cells[cols_ - 1].flags |= flags::WRAPLINE;
        last_row_ = cursor_.row;
        last_col_ = col + k - 1;
        last_char_ = s[k - 1];
        s += k;
        n -= k;
        if (col + k >= cols_) {
            cursor_.col = cols_ - 1;
            cursor_.pending_wrap = true;
        } else {
            cursor_.col = col + k;
        }
    }
}

// Blanks the halves of wide characters that lie outside [from, to) while their
// other half is about to be overwritten.
void Term::split_wide_at_edges(Row& r, uint32_t from, uint32_t to) {
    Cell* c = r.cells.data();
    if (from > 0 && (c[from].flags & flags::WIDE_CHAR_SPACER)) c[from - 1] = blank();
    if (to < cols_ && (c[to - 1].flags & flags::WIDE_CHAR)) {
        c[to] = blank();
        r.touch(to + 1);
    }
}

// Blanks cells [from, to) and the halves of wide characters cut at either edge.
void Term::clear_row_range(Row& r, uint32_t from, uint32_t to) {
    to = std::min(to, cols_);
    if (from >= to) return;
    split_wide_at_edges(r, from, to);
    Cell b = blank();
    if (!(b == Cell{})) r.touch(to);
    Cell* c = r.cells.data();
    for (uint32_t i = from; i < to; ++i) c[i] = b;
}

void Term::repeat_last(uint32_t n) {
    if (last_char_ == 0) return;
    n = std::min(n, cols_ * rows_);
    char32_t c = last_char_;
    for (uint32_t i = 0; i < n; ++i) print(c);
}

// ---------------------------------------------------------------- C0

void Term::execute(uint8_t c) {
    last_row_ = -1;
    last_was_joiner_ = false;
    dirty_ = true;
    switch (c) {
    case 0x07: bell(); break;
    case 0x08: backspace(); break;
    case 0x09: tab(1); break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
        linefeed();
        if (mode_ & mode::LINE_FEED_NEW_LINE) carriage_return();
        break;
    case 0x0D: carriage_return(); break;
    case 0x0E: cursor_.charsets.gl = 1; break;  // SO
    case 0x0F: cursor_.charsets.gl = 0; break;  // SI
    default: break;
    }
}

void Term::bell() {
    if (listener_) listener_->on_bell();
}

void Term::end_of_chunk() {
    if (dirty_ && listener_) listener_->on_wakeup();
    dirty_ = false;
}

// ---------------------------------------------------------------- motion

void Term::carriage_return() {
    cursor_.col = 0;
    cursor_.pending_wrap = false;
}

void Term::backspace() {
    if (cursor_.col > 0 && !cursor_.pending_wrap) --cursor_.col;
    else if (cursor_.pending_wrap && cursor_.col > 0) --cursor_.col;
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

void Term::insert_lines(uint32_t n) {
    if (cursor_.row < top_ || cursor_.row >= bottom_) return;
    n = std::min(n, bottom_ - cursor_.row);
    Cell b = blank();
    for (uint32_t i = 0; i < n; ++i) grid_->scroll_region_down(cursor_.row, bottom_, b);
    cursor_.col = 0;
    cursor_.pending_wrap = false;
}

void Term::delete_lines(uint32_t n) {
    if (cursor_.row < top_ || cursor_.row >= bottom_) return;
    n = std::min(n, bottom_ - cursor_.row);
    Cell b = blank();
    for (uint32_t i = 0; i < n; ++i) grid_->scroll_region_up(cursor_.row, bottom_, b);
    cursor_.col = 0;
    cursor_.pending_wrap = false;
}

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
    for (auto& [c, s] : r.extras)
        if (c >= col) c = static_cast<uint16_t>(c + n < cols_ ? c + n : cols_ - 1);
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

void Term::soft_reset() {
    mode_ &= ~(mode::INSERT | mode::ORIGIN | mode::APP_CURSOR | mode::APP_KEYPAD);
    mode_ |= mode::SHOW_CURSOR | mode::LINE_WRAP;
    cursor_.pen = Cell{};
    cursor_.charsets = Charsets{};
    cursor_.origin = false;
    cursor_.pending_wrap = false;
    top_ = 0;
    bottom_ = rows_;
    (alt_ ? saved_alt_ : saved_primary_) = CursorData{};
    program_cursor_style_.reset();
}

void Term::full_reset() {
    if (alt_) swap_alternate(false, false, false);
    Cell b;
    for (uint32_t l = 0; l < rows_; ++l) primary_[l].reset(cols_, b);
    for (uint32_t l = 0; l < rows_; ++l) alternate_[l].reset(cols_, b);
    cursor_ = CursorData{};
    saved_primary_ = saved_alt_ = CursorData{};
    top_ = 0;
    bottom_ = rows_;
    mode_ = mode::SHOW_CURSOR | mode::LINE_WRAP;
    program_cursor_style_.reset();
    overrides_.fill(std::nullopt);
    title_.clear();
    title_stack_.clear();
    reset_tabs();
    display_offset_ = 0;
    selection_.reset();
    last_char_ = 0;
    last_row_ = -1;
    last_was_joiner_ = false;
    dirty_ = true;
    if (listener_) listener_->on_title(std::nullopt);
}

// ---------------------------------------------------------------- history and viewport

void Term::push_history(Row& r) {
    size_t dropped = history_.push(r);
    if (history_.limit() == 0) return;
    if (display_offset_ > 0) display_offset_ = std::min(display_offset_ + 1, history_.size());
    if (selection_) on_lines_scrolled_into_history(1, dropped);
}

void Term::scroll_display(int64_t delta) {
    int64_t next = static_cast<int64_t>(display_offset_) + delta;
    display_offset_ = static_cast<size_t>(std::clamp<int64_t>(next, 0, history_lines()));
    dirty_ = true;
}

void Term::clear_history() {
    display_offset_ = 0;
    history_.clear();
    selection_.reset();
    dirty_ = true;
}

void Term::set_scrollback(size_t lines) {
    config_.scrollback = lines;
    history_.set_limit(lines);
    display_offset_ = std::min<size_t>(display_offset_, history_lines());
    if (selection_ && selection_->start.line < -history_lines()) selection_.reset();
}

// ---------------------------------------------------------------- reading

const Row* Term::row_at(int32_t line, Row& scratch) const {
    if (line >= 0) return line < static_cast<int32_t>(rows_) ? &(*grid_)[static_cast<uint32_t>(line)] : nullptr;
    if (-static_cast<int64_t>(line) > history_lines()) return nullptr;
    history_.at(static_cast<size_t>(-static_cast<int64_t>(line) - 1)).expand(cols_, scratch);
    return &scratch;
}

Cell Term::cell(Point p) const {
    if (p.column >= cols_) return {};
    if (p.line >= 0) {
        if (p.line >= static_cast<int32_t>(rows_)) return {};
        return (*grid_)[static_cast<uint32_t>(p.line)].cells[p.column];
    }
    if (-static_cast<int64_t>(p.line) > history_lines()) return {};
    return history_.at(static_cast<size_t>(-static_cast<int64_t>(p.line) - 1)).cell(p.column, cols_);
}

void Term::read_line(int32_t line, Row& out) const {
    const Row* r = row_at(line, out);
    if (!r) {
        out.reset(cols_, Cell{});
    } else if (r != &out) {
        out.cells = r->cells;
        out.extras = r->extras;
    }
}

std::u32string Term::grapheme(Point p) const {
    Row scratch;
    const Row* r = row_at(p.line, scratch);
    if (!r || p.column >= cols_) return {};
    const Cell& c = r->cells[p.column];
    if (c.ch == 0) return {};
    std::u32string s(1, c.ch);
    if (c.has_extras) {
        if (const auto* e = r->extras_at(p.column)) s += *e;
    }
    return s;
}

bool Term::is_wrapped(int32_t line) const {
    if (line >= 0) return line < static_cast<int32_t>(rows_) && (*grid_)[static_cast<uint32_t>(line)].wrapped();
    if (-static_cast<int64_t>(line) > history_lines()) return false;
    return history_.at(static_cast<size_t>(-static_cast<int64_t>(line) - 1)).wrapped();
}

uint32_t Term::link_for(std::string_view id, std::string_view uri) {
    std::string key;
    key.reserve(id.size() + uri.size() + 1);
    key.append(id).push_back('\0');
    key.append(uri);
    auto it = link_ids_.find(key);
    if (it != link_ids_.end()) return it->second;
    if (links_.size() >= MAX_HYPERLINKS) return 0;
    links_.push_back({std::string(id), std::string(uri)});
    uint32_t n = static_cast<uint32_t>(links_.size());
    link_ids_.emplace(std::move(key), n);
    return n;
}

}  // namespace vt
