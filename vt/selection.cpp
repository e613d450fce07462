// Selection: anchors with sides, kinds (simple, semantic, lines), range and text.
#include <algorithm>

#include "vt/term.h"
#include "vt/utf8.h"

namespace vt {
namespace {

// A position finer than a cell: the side tells which half of the cell the selection starts or
// stops in.
struct Anchor {
    Point p;
    Side side;
};

// Strict order: within one cell left comes before right, and equal anchors are not before each
// other, so callers swap only when needed.
bool before(const Anchor& a, const Anchor& b) {
    if (a.p != b.p) return a.p < b.p;
    return a.side == Side::Left && b.side == Side::Right;
}

}  // namespace

bool SelectionRange::contains(Point p) const {
    if (p.line < start.line || p.line > end.line) return false;
    bool after_start = start.column <= p.column || (p.line != start.line && !is_block);
    bool before_end = end.column >= p.column || (p.line != end.line && !is_block);
    return after_start && before_end;
}

bool Term::selection_is_empty() const {
    if (!selection_) return true;
    const SelectionState& s = *selection_;
    // Semantic and line selections cover at least the cell they were started on, so they are not
    // empty even with both anchors equal.
    if (s.kind != SelectionKind::Simple) return false;
    Anchor a{s.start, s.start_side}, b{s.end, s.end_side};
    if (before(b, a)) std::swap(a, b);
    if (a.p == b.p && a.side == b.side) return true;
    // From the right half of a cell to the left half of the next cell on the same line.
    return a.p.line == b.p.line && a.side == Side::Right && b.side == Side::Left && a.p.column + 1 == b.p.column;
}

namespace {

bool is_separator(const Config& config, const Cell& c) {
    // A never-written cell counts as a space, so it ends a word wherever a space does.
    char32_t ch = c.ch == 0 ? U' ' : c.ch;
    return config.semantic_escape_chars.find(ch) != std::u32string::npos;
}

}  // namespace

// Orders the anchors, clamps them to the rows that exist, adjusts the ends by kind, then widens
// them over wide characters. The result has inclusive ends.
std::optional<SelectionRange> Term::selection_range() const {
    if (!selection_) return std::nullopt;
    const SelectionState& s = *selection_;
    Anchor a{s.start, s.start_side}, b{s.end, s.end_side};
    if (before(b, a)) std::swap(a, b);
    const int32_t top = -history_lines();
    const int32_t last = static_cast<int32_t>(rows_) - 1;
    auto clamp = [&](Point& p) {
        // A point above the oldest row moves to that row's first cell, one below the screen to the
        // last cell. The sides are left as they were.
        if (p.line < top) p = {top, 0};
        if (p.line > last) p = {last, cols_ - 1};
        p.column = std::min(p.column, cols_ - 1);
    };
    clamp(a.p);
    clamp(b.p);
    Point start = a.p, end = b.p;
    switch (s.kind) {
    case SelectionKind::Simple: {
        if (selection_is_empty()) return std::nullopt;
        // A cell belongs to the selection only if its inner half is covered: from the right of
        // column 4 to the left of column 8 gives columns 5 to 7.
        if (a.side == Side::Right) {
            if (start.column + 1 < cols_) ++start.column;
            else if (start.line < last) start = {start.line + 1, 0};
        }
        if (b.side == Side::Left) {
            if (end.column > 0) --end.column;
            else if (end.line > top) end = {end.line - 1, cols_ - 1};
        }
        if (end < start) return std::nullopt;
        break;
    }
    case SelectionKind::Semantic: {
        auto at = [&](Point p) { return cell(p); };
        // A separator under the anchor is not extended from; each end is tested on its own.
        if (!is_separator(config_, at(start))) {
            while (true) {
                Point prev = start;
                if (prev.column > 0) --prev.column;
                else if (prev.line > top && is_wrapped(prev.line - 1)) prev = {prev.line - 1, cols_ - 1};
                else break;
                Cell c = at(prev);
                // Spacers hold no character of their own, so they are stepped over before the
                // separator test; their blank could otherwise end the word.
                if (c.flags & (flags::WIDE_CHAR_SPACER | flags::LEADING_WIDE_CHAR_SPACER)) {
                    start = prev;
                    continue;
                }
                if (is_separator(config_, c)) break;
                start = prev;
            }
        }
        if (!is_separator(config_, at(end))) {
            while (true) {
                Point next = end;
                // The word runs on to the next row only where the current one is wrapped, so a
                // hard line end stops it.
                if (next.column + 1 < cols_) ++next.column;
                else if (next.line < last && is_wrapped(next.line)) next = {next.line + 1, 0};
                else break;
                Cell c = at(next);
                if (c.flags & (flags::WIDE_CHAR_SPACER | flags::LEADING_WIDE_CHAR_SPACER)) {
                    end = next;
                    continue;
                }
                if (is_separator(config_, c)) break;
                end = next;
            }
        }
        break;
    }
    case SelectionKind::Lines:
        while (start.line > top && is_wrapped(start.line - 1)) --start.line;
        while (end.line < last && is_wrapped(end.line)) ++end.line;
        start.column = 0;
        end.column = cols_ - 1;
        break;
    }
    // A wide character is selected whole.
    if (start.column > 0 && (cell(start).flags & flags::WIDE_CHAR_SPACER)) --start.column;
    if (end.column + 1 < cols_ && (cell(end).flags & flags::WIDE_CHAR)) ++end.column;
    return SelectionRange{start, end, false};
}

std::optional<std::string> Term::selection_to_string() const {
    auto range = selection_range();
    if (!range) return std::nullopt;
    std::string out;
    Row scratch;
    for (int32_t line = range->start.line; line <= range->end.line; ++line) {
        const Row* r = row_at(line, scratch);
        if (!r) continue;
        uint32_t from = line == range->start.line ? range->start.column : 0;
        uint32_t to = line == range->end.line ? range->end.column : cols_ - 1;
        // A wrapped row counts as continued only if the selection reaches its last column.
        bool wrapped = r->wrapped() && to == cols_ - 1;
        std::string text;
        size_t keep = 0;  // length without trailing blanks
        for (uint32_t c = from; c <= to; ++c) {
            const Cell& cell = r->cells[c];
            if (cell.flags & (flags::WIDE_CHAR_SPACER | flags::LEADING_WIDE_CHAR_SPACER)) continue;
            append_utf8(text, cell.ch == 0 ? U' ' : cell.ch);
            if (cell.has_extras) {
                if (const auto* e = r->extras_at(c)) text += to_utf8(*e);
            }
            // Measured in bytes after the extras are added, so combining characters stay with
            // their base when the text is cut.
            if (cell.ch != 0 && cell.ch != U' ') keep = text.size();
        }
        // Blanks at the end of a wrapped row are kept, since the text goes on in the next row.
        // Elsewhere they are padding and go.
        if (!wrapped) text.resize(keep);
        out += text;
        if (!wrapped && line != range->end.line) out.push_back('\n');
    }
    return out;
}

void Term::on_lines_scrolled_into_history(size_t count, size_t) {
    if (!selection_) return;
    selection_->start.line -= static_cast<int32_t>(count);
    selection_->end.line -= static_cast<int32_t>(count);
    int32_t oldest = -history_lines();
    if (std::min(selection_->start.line, selection_->end.line) < oldest) selection_.reset();
}

}  // namespace vt
