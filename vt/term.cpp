/*
 * Builds and resets the terminal state, carries out single control characters, and reads lines
 * from the screen or the history. Changes mark dirty_, which end_of_chunk() turns into a single
 * wake-up. Readers share one numbering: lines from 0 index the active grid and negative ones count
 * back into the history, which counts as empty while the alternate screen is active.
 */
#include "vt/term.h"

#include <algorithm>

namespace vt {
namespace {

// Distinct hyperlinks kept; later ones are shown as plain text.
constexpr size_t MAX_HYPERLINKS = 65536;

}  // namespace

// Members initialise in declaration order, so the grids, margins and tabs see sizes already raised
// to at least 1, and history_ reads config before it is moved into config_.
Term::Term(uint32_t columns, uint32_t lines, Listener* listener, Config config)
    : cols_(std::max<uint32_t>(columns, 1)),
      rows_(std::max<uint32_t>(lines, 1)),
      primary_(cols_, rows_),
      alternate_(cols_, rows_),
      grid_(&primary_),
      history_(config.scrollback),
      bottom_(rows_),
      right_(cols_),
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
    // Stops fall on 8, 16, 24 and so on; column 0 gets none.
    for (uint32_t i = 8; i < cols_; i += 8) tabs_[i] = true;
}

// ---------------------------------------------------------------- C0

void Term::execute(uint8_t c) {
    // A control character ends the run of printed text: no last grapheme is remembered and REP has
    // nothing to repeat.
    last_row_ = -1;
    rep_ready_ = false;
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
    // Cleared without a listener too, so changes are not held over to a later chunk.
    dirty_ = false;
}
void Term::soft_reset() {
    mode_ &= ~(mode::INSERT | mode::ORIGIN | mode::APP_CURSOR | mode::APP_KEYPAD);
    mode_ |= mode::SHOW_CURSOR | mode::LINE_WRAP;
    // Unlike SGR 0, this drops DECSCA protection as well.
    cursor_.pen = Cell{};
    cursor_.charsets = Charsets{};
    // Origin mode is kept here as well as in mode_, so both are cleared together.
    cursor_.origin = false;
    cursor_.pending_wrap = false;
    reset_margins();
    // Like xterm: left/right margin mode and reverse wraparound go back to off too.
    lr_mode_ = false;
    reverse_wrap_ = false;
    (alt_ ? saved_alt_ : saved_primary_) = CursorData{};
    program_cursor_style_.reset();
}

void Term::full_reset() {
    // Has to come first: mode_ is overwritten below, ALT_SCREEN bit included, and must not
    // disagree with alt_.
    if (alt_) swap_alternate(false, false, false);
    Cell b;
    for (uint32_t l = 0; l < rows_; ++l) primary_[l].reset(cols_, b);
    for (uint32_t l = 0; l < rows_; ++l) alternate_[l].reset(cols_, b);
    cursor_ = CursorData{};
    saved_primary_ = saved_alt_ = CursorData{};
    reset_margins();
    lr_mode_ = false;
    reverse_wrap_ = false;
    rep_ready_ = false;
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
    // A scrolled-back view moves along with its text: offset 5 becomes 6 when a line is added, up
    // to the history size. Offset 0 keeps following the bottom.
    if (display_offset_ > 0) display_offset_ = std::min(display_offset_ + 1, history_.size());
    if (selection_) on_lines_scrolled_into_history(1, dropped);
}

void Term::scroll_display(int64_t delta) {
    int64_t next = static_cast<int64_t>(display_offset_) + delta;
    // On the alternate screen history_lines() is 0, which pins the offset to 0.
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
    // The limit is set first, so this clamps to the lines that are left.
    display_offset_ = std::min<size_t>(display_offset_, history_lines());
    if (selection_ && selection_->start.line < -history_lines()) selection_.reset();
}

// ---------------------------------------------------------------- reading

const Row* Term::row_at(int32_t line, Row& scratch) const {
    if (line >= 0) return line < static_cast<int32_t>(rows_) ? &(*grid_)[static_cast<uint32_t>(line)] : nullptr;
    // Widened before negation, because the lowest int32_t has no positive counterpart.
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
    // Asks for one cell, without expanding the whole row as row_at() does.
    return history_.at(static_cast<size_t>(-static_cast<int64_t>(p.line) - 1)).cell(p.column, cols_);
}

void Term::read_line(int32_t line, Row& out) const {
    // out doubles as scratch, so a history line is already in place when r == &out and needs no
    // copy.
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
    // A cell without a character gives an empty string, not one holding a NUL.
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
    // The NUL keeps pairs apart that would join to the same text, such as "ab" + "c" and "a" +
    // "bc".
    key.append(id).push_back('\0');
    key.append(uri);
    auto it = link_ids_.find(key);
    if (it != link_ids_.end()) return it->second;
    // Tested after the lookup, so known links still resolve when the table is full. 0 means no
    // link.
    if (links_.size() >= MAX_HYPERLINKS) return 0;
    links_.push_back({std::string(id), std::string(uri)});
    // Taken after the push, so ids start at 1 and leave 0 free.
    uint32_t n = static_cast<uint32_t>(links_.size());
    link_ids_.emplace(std::move(key), n);
    return n;
}

}  // namespace vt
