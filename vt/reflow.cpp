// Resize: the primary screen and its history are rewrapped at the new width
// (logical lines joined by WRAPLINE and split again); the alternate screen is
// cropped or padded, losing rows at the top when the cursor's would go. Rows of the
// primary screen that no longer fit above the cursor go to history and come back
// when the window grows.
#include <algorithm>

#include "vt/term.h"

namespace vt {
namespace {

struct CursorSpot {
    bool found = false;
    size_t row = 0;  // index among the rows pushed to the output history
    uint32_t col = 0;
    bool pending_wrap = false;
};

// Joins rows into logical lines and splits them into rows of `width` cells,
// pushed into `out`. Tracks where the cursor's cell lands.
class Rewrapper {
public:
    Rewrapper(uint32_t width, History& out) : width_(width), out_(out) {}

    void add_row(const Row& r) {
        const bool wrapped = r.wrapped();
        uint32_t n = wrapped ? static_cast<uint32_t>(r.cells.size()) : r.occupied();
        if (wrapped && n > 0 && (r.cells[n - 1].flags & flags::LEADING_WIDE_CHAR_SPACER)) --n;
        for (uint32_t c = 0; c < n; ++c) {
            Cell cell = r.cells[c];
            cell.flags &= static_cast<uint16_t>(~(flags::WRAPLINE | flags::LEADING_WIDE_CHAR_SPACER));
            if (cell.has_extras) {
                if (const auto* e = r.extras_at(c)) extras_.emplace_back(cells_.size(), *e);
            }
            cells_.push_back(cell);
        }
        if (!wrapped) flush();
    }
    size_t line_length() const { return cells_.size(); }
    // The cursor sits `offset` cells into the logical line being collected.
    void mark_cursor(size_t offset, bool pending_wrap) {
        cursor_offset_ = offset;
        cursor_pending_ = pending_wrap;
        want_cursor_ = true;
    }
    void finish() {
        if (!cells_.empty() || want_cursor_) flush();
    }

    CursorSpot spot;
    size_t rows = 0;  // rows pushed

private:
    void emit(bool wrapped) {
        if (wrapped) row_.cells[width_ - 1].flags |= flags::WRAPLINE;
        row_.dirty = UINT32_MAX;
        out_.push(row_);
        ++rows;
        row_.reset(width_, Cell{});
        col_ = 0;
    }

    void flush() {
        row_.reset(width_, Cell{});
        col_ = 0;
        size_t extra = 0;
        for (size_t i = 0; i < cells_.size(); ++i) {
            const Cell& c = cells_[i];
            if (c.flags & flags::WIDE_CHAR_SPACER) continue;  // re-created with its wide character
            const bool wide = (c.flags & flags::WIDE_CHAR) && width_ >= 2;
            if (col_ + (wide ? 2 : 1) > width_) {
                if (wide && col_ < width_) row_.cells[col_].flags |= flags::LEADING_WIDE_CHAR_SPACER;
                emit(true);
            }
            if (want_cursor_ && !spot.found && i >= cursor_offset_) spot = {true, rows, col_, false};
            Cell& out = row_.cells[col_];
            out = c;
            out.has_extras = 0;
            while (extra < extras_.size() && extras_[extra].first < i) ++extra;
            if (extra < extras_.size() && extras_[extra].first == i) {
                out.has_extras = 1;
                row_.extras.emplace_back(static_cast<uint16_t>(col_), extras_[extra].second);
            }
            if (wide) {
                Cell spacer = c;
                spacer.ch = U' ';
                spacer.has_extras = 0;
                spacer.flags = static_cast<uint16_t>((c.flags & ~flags::WIDE_CHAR) | flags::WIDE_CHAR_SPACER);
                row_.cells[col_ + 1] = spacer;
                col_ += 2;
            } else {
                out.flags &= static_cast<uint16_t>(~flags::WIDE_CHAR);
                col_ += 1;
            }
        }
        if (want_cursor_ && !spot.found) {
            // The cursor is past the text: keep its distance from the text's end.
            size_t c = col_ + (cursor_offset_ - std::min(cursor_offset_, cells_.size()));
            while (c > width_ || (c == width_ && !cursor_pending_)) {
                emit(true);
                c -= width_;
            }
            const bool pending = c >= width_;
            spot = {true, rows, static_cast<uint32_t>(pending ? width_ - 1 : c), pending};
        }
        emit(false);
        cells_.clear();
        extras_.clear();
        want_cursor_ = false;
    }

    uint32_t width_;
    History& out_;
    std::vector<Cell> cells_;
    std::vector<std::pair<size_t, std::u32string>> extras_;
    Row row_;
    uint32_t col_ = 0;
    bool want_cursor_ = false;
    size_t cursor_offset_ = 0;
    bool cursor_pending_ = false;
};

}  // namespace

void Term::resize(uint32_t columns, uint32_t lines) {
    columns = std::max<uint32_t>(columns, 1);
    lines = std::max<uint32_t>(lines, 1);
    if (columns == cols_ && lines == rows_) return;
    reflow_primary(columns, lines);
    crop_alternate(columns, lines);
    cols_ = columns;
    rows_ = lines;
    reset_margins();
    reset_tabs();
    selection_.reset();
    display_offset_ = std::min<size_t>(display_offset_, history_lines());
    last_row_ = -1;
    dirty_ = true;
}

void Term::reflow_primary(uint32_t columns, uint32_t lines) {
    CursorData& pc = alt_ ? saved_primary_ : cursor_;
    // Screen rows that matter: up to the cursor or the last text, whichever is lower.
    uint32_t used = std::min(pc.row, rows_ - 1) + 1;
    for (uint32_t l = rows_; l > used; --l) {
        if (primary_[l - 1].occupied() > 0) {
            used = l;
            break;
        }
    }
    // Everything goes through one history (with room for the screen rows), then the
    // newest rows come back as the screen.
    const size_t room = config_.scrollback + used + 2 * static_cast<size_t>(lines);
    size_t cursor_abs;
    CursorSpot spot;
    if (columns == cols_) {
        history_.set_limit(room);
        cursor_abs = history_.size() + pc.row;
        for (uint32_t l = 0; l < used; ++l) history_.push(primary_[l]);
        spot = {true, 0, pc.col, pc.pending_wrap};
    } else {
        History rewrapped(room);
        Rewrapper wrap(columns, rewrapped);
        Row scratch;
        const size_t old_history = history_.size();
        for (size_t i = old_history; i-- > 0;) {
            history_.at(i).expand(cols_, scratch);
            wrap.add_row(scratch);
        }
        history_.clear();
        for (uint32_t l = 0; l < used; ++l) {
            if (l == pc.row)
                wrap.mark_cursor(wrap.line_length() + pc.col + (pc.pending_wrap ? 1 : 0), pc.pending_wrap);
            wrap.add_row(primary_[l]);
        }
        wrap.finish();
        history_ = std::move(rewrapped);
        spot = wrap.spot;
        // Counted from the end: the oldest rewrapped rows may have gone over the limit.
        const size_t from_end = wrap.rows - spot.row;
        cursor_abs = history_.size() >= from_end ? history_.size() - from_end : 0;
    }
    const size_t total = history_.size();
    size_t start = std::min(total > lines ? total - lines : 0, cursor_abs);
    // Rows below the screen's bottom (text far below the cursor) are dropped.
    while (history_.size() > start + lines) {
        Row dropped;
        history_.pop_newest(columns, dropped);
    }
    std::vector<Row> screen(lines);
    for (size_t r = history_.size() - start; r-- > 0;) history_.pop_newest(columns, screen[r]);
    for (auto& row : screen)
        if (row.cells.size() != columns) row.reset(columns, Cell{});
    primary_.assign(columns, std::move(screen));
    history_.set_limit(config_.scrollback);
    pc.row = static_cast<uint32_t>(cursor_abs - start);
    pc.col = std::min(spot.col, columns - 1);
    pc.pending_wrap = spot.pending_wrap;
}

void Term::crop_alternate(uint32_t columns, uint32_t lines) {
    std::vector<Row> alt = alternate_.take_rows();
    // Shown, it loses rows from the top as the primary screen does: the rows that matter
    // (up to the cursor or the last text) keep their bottom, never beyond the cursor's row.
    uint32_t cut = 0;
    if (alt_ && !alt.empty()) {
        const uint32_t cursor_row = std::min<uint32_t>(cursor_.row, uint32_t(alt.size()) - 1);
        uint32_t used = cursor_row + 1;
        for (uint32_t l = uint32_t(alt.size()); l > used; --l) {
            if (alt[l - 1].occupied() > 0) {
                used = l;
                break;
            }
        }
        if (used > lines) cut = std::min(used - lines, cursor_row);
        alt.erase(alt.begin(), alt.begin() + cut);
        cursor_.row -= cut;
        saved_alt_.row -= std::min(saved_alt_.row, cut);
    }
    alt.resize(lines);
    for (auto& row : alt) {
        if (row.cells.empty()) row.cells.assign(columns, Cell{});
        row.cells.resize(columns, Cell{});
        std::erase_if(row.extras, [&](const auto& e) { return e.first >= columns; });
        if (row.cells[columns - 1].flags & flags::WIDE_CHAR) row.cells[columns - 1] = Cell{};
        row.cells[columns - 1].flags &= static_cast<uint16_t>(~flags::WRAPLINE);
        row.dirty = UINT32_MAX;
    }
    alternate_.assign(columns, std::move(alt));
    CursorData& alt_cursor = alt_ ? cursor_ : saved_alt_;
    alt_cursor.row = std::min(alt_cursor.row, lines - 1);
    alt_cursor.col = std::min(alt_cursor.col, columns - 1);
    if (!alt_) {
        saved_primary_.row = std::min(saved_primary_.row, lines - 1);
        saved_primary_.col = std::min(saved_primary_.col, columns - 1);
    }
}

}  // namespace vt
