// Resize: the primary screen and its history are rewrapped at the new width
// (logical lines joined by WRAPLINE and split again); the alternate screen is
// cropped or padded. Rows that no longer fit above the cursor go to history and
// come back when the window grows.
#include <algorithm>

#include "vt/term.h"

namespace vt {
namespace {

struct CursorSpot {
    bool found = false;
    size_t row = 0;  // index in the output stream
    uint32_t col = 0;
    bool pending_wrap = false;
};

// Splits logical lines into rows of `width` cells.
class Rewrapper {
public:
    Rewrapper(uint32_t width, std::vector<CompactRow>& out) : width_(width), out_(out) {}

    void add_row(const CompactRow& r, uint32_t old_width) {
        r.expand(old_width, scratch_);
        uint32_t n = r.wrapped ? old_width : static_cast<uint32_t>(std::min<size_t>(r.chars.size(), old_width));
        if (r.wrapped && n > 0 && (scratch_.cells[n - 1].flags & flags::LEADING_WIDE_CHAR_SPACER)) --n;
        for (uint32_t c = 0; c < n; ++c) {
            Cell cell = scratch_.cells[c];
            cell.flags &= static_cast<uint16_t>(~(flags::WRAPLINE | flags::LEADING_WIDE_CHAR_SPACER));
            if (cell.has_extras) {
                if (const auto* e = scratch_.extras_at(c)) extras_.emplace_back(cells_.size(), *e);
            }
            cells_.push_back(cell);
        }
        if (!r.wrapped) flush();
    }
    // The cursor sits at `offset` cells into the logical line being collected.
    size_t line_length() const { return cells_.size(); }
    void mark_cursor(size_t offset, bool pending_wrap) {
        cursor_offset_ = offset;
        cursor_pending_ = pending_wrap;
        want_cursor_ = true;
    }
    void flush() {
        Row row;
        row.cells.assign(width_, Cell{});
        uint32_t col = 0;
        size_t extra = 0;
        size_t first_row = out_.size();
        auto emit = [&](bool wrapped) {
            if (wrapped) row.cells[width_ - 1].flags |= flags::WRAPLINE;
            row.dirty = UINT32_MAX;
            out_.push_back(CompactRow::from(row));
            row.reset(width_, Cell{});
            col = 0;
        };
        for (size_t i = 0; i < cells_.size(); ++i) {
            const Cell& c = cells_[i];
            if (c.flags & flags::WIDE_CHAR_SPACER) continue;  // re-created with its wide character
            bool wide = (c.flags & flags::WIDE_CHAR) && width_ >= 2;
            if (col + (wide ? 2 : 1) > width_) {
                if (wide && col < width_) row.cells[col].flags |= flags::LEADING_WIDE_CHAR_SPACER;
                emit(true);
            }
            if (want_cursor_ && !spot.found && i >= cursor_offset_) {
                spot = {true, out_.size(), col, false};
            }
            row.cells[col] = c;
            row.cells[col].has_extras = 0;
            while (extra < extras_.size() && extras_[extra].first < i) ++extra;
            if (extra < extras_.size() && extras_[extra].first == i) {
                row.cells[col].has_extras = 1;
                row.extras.emplace_back(static_cast<uint16_t>(col), extras_[extra].second);
            }
            if (wide) {
                row.cells[col].flags &= static_cast<uint16_t>(~flags::WIDE_CHAR_SPACER);
                Cell spacer = c;
                spacer.ch = U' ';
                spacer.has_extras = 0;
                spacer.flags = static_cast<uint16_t>((c.flags & ~flags::WIDE_CHAR) | flags::WIDE_CHAR_SPACER);
                row.cells[col + 1] = spacer;
                col += 2;
            } else {
                row.cells[col].flags &= static_cast<uint16_t>(~flags::WIDE_CHAR);
                col += 1;
            }
        }
        if (want_cursor_ && !spot.found) {
            // The cursor is past the text: keep its distance from the text's end.
            size_t past = cursor_offset_ - std::min(cursor_offset_, cells_.size());
            size_t c = col + past;
            if (c >= width_) {
                // It lands beyond this row: continue on blank rows.
                while (c > width_ || (c == width_ && !cursor_pending_)) {
                    emit(true);
                    c -= width_;
                }
            }
            bool pending = c >= width_;
            spot = {true, out_.size(), static_cast<uint32_t>(pending ? width_ - 1 : c), pending};
        }
        emit(false);
        (void)first_row;
        cells_.clear();
        extras_.clear();
        want_cursor_ = false;
    }

    CursorSpot spot;

private:
    uint32_t width_;
    std::vector<CompactRow>& out_;
    std::vector<Cell> cells_;
    std::vector<std::pair<size_t, std::u32string>> extras_;
    Row scratch_;
    bool want_cursor_ = false;
    size_t cursor_offset_ = 0;
    bool cursor_pending_ = false;
};

}  // namespace

void Term::resize(uint32_t columns, uint32_t lines) {
    columns = std::max<uint32_t>(columns, 1);
    lines = std::max<uint32_t>(lines, 1);
    if (columns == cols_ && lines == rows_) return;
    const uint32_t old_cols = cols_;

    // Primary screen and history.
    CursorData& pc = alt_ ? saved_primary_ : cursor_;
    uint32_t used = pc.row + 1;  // screen rows that matter: up to the cursor or the last text
    for (uint32_t l = rows_; l > used; --l) {
        if (primary_[l - 1].occupied() > 0) {
            used = l;
            break;
        }
    }
    std::vector<CompactRow> stream;
    CursorSpot spot;
    size_t kept_history = 0;  // history rows left in place (same width)
    if (columns == old_cols) {
        for (uint32_t l = 0; l < used; ++l) stream.push_back(CompactRow::from(primary_[l]));
        spot = {true, pc.row, pc.col, pc.pending_wrap};
        kept_history = history_.size();
    } else {
        std::vector<CompactRow> old;
        old.reserve(history_.size() + used);
        while (history_.size() > 0) old.push_back(history_.pop_oldest());
        size_t history_rows = old.size();
        for (uint32_t l = 0; l < used; ++l) old.push_back(CompactRow::from(primary_[l]));
        stream.reserve(old.size());
        Rewrapper wrap(columns, stream);
        for (size_t i = 0; i < old.size(); ++i) {
            if (i == history_rows + pc.row)
                wrap.mark_cursor(wrap.line_length() + pc.col + (pc.pending_wrap ? 1 : 0), pc.pending_wrap);
            wrap.add_row(old[i], old_cols);
            old[i] = CompactRow();  // free as we go
        }
        spot = wrap.spot;
    }
    // The screen shows the last `lines` rows of history + stream, but never starts below the cursor.
    size_t total = kept_history + stream.size();
    size_t cursor_abs = kept_history + spot.row;
    size_t start = total > lines ? total - lines : 0;
    start = std::min(start, cursor_abs);
    // Rows pulled back from history when the screen starts inside it.
    std::vector<CompactRow> pulled;
    while (kept_history > start) {
        pulled.push_back(history_.pop_newest());
        --kept_history;
    }
    std::reverse(pulled.begin(), pulled.end());
    size_t skip = start - kept_history;  // stream rows going to history
    for (size_t i = 0; i < skip && i < stream.size(); ++i) history_.push(std::move(stream[i]));
    std::vector<Row> screen(lines);
    size_t r = 0;
    for (auto& p : pulled) {
        if (r < lines) p.expand(columns, screen[r++]);
    }
    for (size_t i = skip; i < stream.size() && r < lines; ++i) stream[i].expand(columns, screen[r++]);
    for (; r < lines; ++r) screen[r].reset(columns, Cell{});
    primary_.assign(columns, std::move(screen));
    pc.row = static_cast<uint32_t>(cursor_abs - start);
    pc.col = std::min(spot.col, columns - 1);
    pc.pending_wrap = spot.pending_wrap;

    // Alternate screen: cropped or padded.
    std::vector<Row> alt = alternate_.take_rows();
    alt.resize(lines);
    for (auto& row : alt) {
        if (row.cells.empty()) row.cells.assign(columns, Cell{});
        row.cells.resize(columns, Cell{});
        std::erase_if(row.extras, [&](const auto& e) { return e.first >= columns; });
        if (columns > 0 && (row.cells[columns - 1].flags & flags::WIDE_CHAR)) row.cells[columns - 1] = Cell{};
        row.cells[columns - 1].flags &= static_cast<uint16_t>(~flags::WRAPLINE);
        row.dirty = UINT32_MAX;
    }
    alternate_.assign(columns, std::move(alt));
    CursorData& other = alt_ ? cursor_ : saved_alt_;
    other.row = std::min(other.row, lines - 1);
    other.col = std::min(other.col, columns - 1);
    CursorData& saved = alt_ ? saved_alt_ : saved_primary_;
    if (!alt_) {
        saved.row = std::min(saved.row, lines - 1);
        saved.col = std::min(saved.col, columns - 1);
    }

    cols_ = columns;
    rows_ = lines;
    top_ = 0;
    bottom_ = rows_;
    reset_tabs();
    selection_.reset();
    display_offset_ = std::min<size_t>(display_offset_, history_lines());
    last_row_ = -1;
    dirty_ = true;
}

}  // namespace vt
