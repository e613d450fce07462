// Printing: characters into cells, wide characters and their spacers, grapheme
// extras (combining marks and joiners), deferred wrap, the ASCII fast path.
#include <algorithm>

#include "vt/charsets.h"
#include "vt/term.h"
#include "vt/width.h"

namespace vt {
namespace {

// Combining marks kept on one cell; a flood of marks beyond this is dropped so
// one cell cannot grow without bound.
constexpr size_t MAX_CELL_EXTRAS = 32;

// Writes a character of width 1 or 2 in the pen's attributes at cells[col], and
// the spacer after a wide one. No branch on the width: text that mixes narrow
// and wide characters would mispredict it at every change; a narrow character's
// spacer goes to a scratch cell instead.
inline void put_char(Cell* cells, uint32_t col, char32_t c, int width, const Cell& pen) {
    const bool wide = width == 2;
    Cell cell = pen;
    cell.ch = c;
    cell.has_extras = 0;
    cell.flags = static_cast<uint16_t>(cell.flags | (wide ? flags::WIDE_CHAR : 0));
    Cell spacer = pen;
    spacer.ch = U' ';
    spacer.has_extras = 0;
    spacer.flags |= flags::WIDE_CHAR_SPACER;
    Cell scratch;
    cells[col] = cell;
    *(wide ? cells + col + 1 : &scratch) = spacer;
}

// Moves the cursor past a write that ended before column `next`; filling the
// last column leaves the cursor there with the wrap deferred.
inline void advance_cursor(CursorData& cursor, uint32_t next, uint32_t columns) {
    if (next >= columns) {
        cursor.col = columns - 1;
        cursor.pending_wrap = true;
    } else {
        cursor.col = next;
    }
}

}  // namespace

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
    if (!margins_) {
        // The row continues on the next one (selection, search and reflow join them).
        Row& r = row(cursor_.row);
        r.cells[cols_ - 1].flags |= flags::WRAPLINE;
        r.touch(cols_);
    }
    cursor_.col = left_;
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
    // Text wraps at the right margin, or at the screen's edge when the cursor is beyond it.
    const uint32_t edge = margins_ ? right_bound() : cols_;
    if (width == 2 && cursor_.col + 1 >= edge) {
        if (mode_ & mode::LINE_WRAP) {
            Row& r = row(cursor_.row);
            clear_row_range(r, cursor_.col, edge);
            if (edge == cols_) r.cells[cursor_.col].flags |= flags::LEADING_WIDE_CHAR_SPACER;
            r.touch(edge);
            wrap_to_next_line();
        } else {
            cursor_.col = edge - 2;
        }
    }
    Row& r = row(cursor_.row);
    uint32_t col = cursor_.col;
    // The wrap mark belongs to the row, not to the character written over it.
    bool wrapped = r.wrapped();
    if (mode_ & mode::INSERT) insert_blank(static_cast<uint32_t>(width));
    split_wide_at_edges(r, col, col + static_cast<uint32_t>(width));
    r.touch(col + static_cast<uint32_t>(width));
    put_char(r.cells.data(), col, c, width, cursor_.pen);
    if (wrapped) r.cells[cols_ - 1].flags |= flags::WRAPLINE;
    last_row_ = cursor_.row;
    last_col_ = col;
    last_char_ = c;
    rep_ready_ = true;
    advance_cursor(cursor_, col + static_cast<uint32_t>(width), margins_ ? right_bound() : cols_);
    dirty_ = true;
}

void Term::print_ascii(const uint8_t* s, size_t n) {
    // Left and right margins take the general path: the common case keeps a loop without them.
    if (cursor_.charsets.special_active() || (mode_ & mode::INSERT) || last_was_joiner_ || margins_) {
        for (size_t i = 0; i < n; ++i) print(s[i]);
        return;
    }
    dirty_ = true;
    rep_ready_ = true;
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
        // Only a run that reaches the last cell (or splits a wide character there) can clear
        // the row's wrap mark; others leave the last cell, which is then not even read.
        const bool wrapped = col + k + 1 >= cols_ && r.wrapped();
        Cell* cell = r.cells.data() + col;
        // Checked here first: halves of wide characters are rarely written over.
        if ((cell[0].flags & flags::WIDE_CHAR_SPACER) || (cell[k - 1].flags & flags::WIDE_CHAR))
            split_wide_at_edges(r, col, col + k);
        r.touch(col + k);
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
        advance_cursor(cursor_, col + k, cols_);
    }
}

// Same as print() for each character, with the common case -- a narrow or wide
// character that fits on the cursor's row with no wrap pending -- written in a
// loop that keeps the row, the column and the width table at hand. Anything else
// (marks, joined graphemes, wrapping, C1 controls) takes the general path.
void Term::print_run(const char32_t* s, size_t n) {
    if (cursor_.charsets.special_active() || (mode_ & mode::INSERT) || margins_) {
        for (size_t i = 0; i < n; ++i) print(s[i]);
        return;
    }
    const WidthLookup& widths = width_lookup();
    size_t i = 0;
    while (i < n) {
        if (cursor_.pending_wrap || last_was_joiner_) {
            print(s[i++]);
            continue;
        }
        Row& r = row(cursor_.row);
        Cell* cells = r.cells.data();
        const Cell pen = cursor_.pen;
        const uint32_t start = cursor_.col;
        uint32_t col = start;
        uint32_t last = col;
        char32_t last_ch = 0;
        for (; i < n; ++i) {
            const char32_t c = s[i];
            const int w = widths.width(c);
            if (w == 0 && col != start) {
                // A mark or joiner on the character just written, as attach_to_last() would
                // place it. A joiner makes the next character join too: print() takes that one.
                attach_to_last_at(r, last, c);
                if (last_was_joiner_) {
                    ++i;
                    break;
                }
                continue;
            }
            if (w <= 0 || col + static_cast<uint32_t>(w) > cols_) break;
            const uint32_t end = col + static_cast<uint32_t>(w);
            // The wrap mark lives on the last cell but belongs to the row: writing the last
            // cell, or the first half of a wide character whose spacer is the last cell
            // (split_wide_at_edges blanks it), must leave it.
            const bool keep_wrap = end + 1 >= cols_ && r.wrapped();
            // Checked here first: halves of wide characters are rarely written over.
            if ((cells[col].flags & flags::WIDE_CHAR_SPACER) || (cells[end - 1].flags & flags::WIDE_CHAR))
                split_wide_at_edges(r, col, end);
            put_char(cells, col, c, w, pen);
            if (keep_wrap) cells[cols_ - 1].flags |= flags::WRAPLINE;
            last = col;
            last_ch = c;
            col = end;
        }
        if (col == start) {  // the next character is a mark, a control or needs a wrap
            const char32_t c = s[i++];
            if (widths.width(c) == 0)
                attach_to_last(c);  // as print() does, without its checks
            else
                print(c);
            continue;
        }
        r.touch(col);
        last_row_ = cursor_.row;
        last_col_ = last;
        last_char_ = last_ch;
        rep_ready_ = true;
        advance_cursor(cursor_, col, cols_);
        dirty_ = true;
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
    Cell* c = r.cells.data();
    if (b == Cell{}) {
        // Cells from `dirty` on are never-written blanks already: an erase to the
        // end of a mostly empty row (EL after a short text) touches only the text.
        const uint32_t end = std::min(to, r.dirty);
        if (from < end) clear_cells(c + from, end - from);
        if (from < r.dirty && to >= r.dirty) r.dirty = from;
        return;
    }
    r.touch(to);
    for (uint32_t i = from; i < to; ++i) c[i] = b;
}

// REP repeats the last graphic character only while nothing else (a control, an escape
// sequence) came after it.
void Term::repeat_last(uint32_t n) {
    if (!rep_ready_ || last_char_ == 0) return;
    // Past a screenful, each further line of repeats only scrolls the same text once more:
    // drop whole lines so a count of 65535 costs no more than a few screens.
    const uint32_t width = margins_ ? right_ - left_ : cols_;
    const uint32_t screen = width * rows_;
    if (n > 2 * screen && (mode_ & mode::LINE_WRAP)) n -= (n - 2 * screen) / width * width;
    else if (!(mode_ & mode::LINE_WRAP)) n = std::min(n, cols_);
    const char32_t c = last_char_;
    for (uint32_t i = 0; i < n; ++i) print(c);
}

}  // namespace vt
