/*
 * Forwards the public interface to the one Term each Emulator owns, by calling its methods or by
 * using its fields directly. Nothing is cached on this side, so a value set here is what Term
 * itself works with from then on. The logic found here is mostly translation: link ids to table
 * entries, a point to a viewport move, and Term's cursor fields to a CursorState. A selection has
 * to be started before it can be updated.
 */
#include "vt/emulator.h"

#include "vt/term.h"

namespace vt {

Emulator::Emulator(uint32_t columns, uint32_t lines, Listener* listener, Config config)
    : term_(std::make_unique<Term>(columns, lines, listener, std::move(config))) {}
// Defined here because the header only declares Term, and unique_ptr needs the complete type to
// delete it.
Emulator::~Emulator() = default;

void Emulator::set_listener(Listener* listener) { term_->listener_ = listener; }
void Emulator::set_reply_sink(ReplySink sink) { term_->reply_ = std::move(sink); }
void Emulator::set_scrollback(size_t lines) { term_->set_scrollback(lines); }
void Emulator::set_default_cursor_style(CursorStyle style) { term_->config_.cursor_style = style; }
void Emulator::set_semantic_escape_chars(std::u32string chars) {
    term_->config_.semantic_escape_chars = std::move(chars);
}
void Emulator::set_base_color(uint16_t slot, Rgb color) {
    if (slot < term_->base_colors_.size()) term_->base_colors_[slot] = color;
}
void Emulator::set_cell_pixel_size(uint32_t width, uint32_t height) {
    term_->cell_width_px_ = width;
    term_->cell_height_px_ = height;
}

uint32_t Emulator::columns() const { return term_->cols_; }
uint32_t Emulator::screen_lines() const { return term_->rows_; }
size_t Emulator::history_size() const { return static_cast<size_t>(term_->history_lines()); }
size_t Emulator::scrollback() const { return term_->config_.scrollback; }
void Emulator::resize(uint32_t columns, uint32_t lines) { term_->resize(columns, lines); }
void Emulator::clear_history() { term_->clear_history(); }

Cell Emulator::cell(Point p) const { return term_->cell(p); }
void Emulator::read_line(int32_t line, std::vector<Cell>& out) const {
    // Declared outside the call so that it outlives r, which may point to it. A line that row_at
    // does not supply reads as a full row of default cells.
    Row scratch;
    const Row* r = term_->row_at(line, scratch);
    if (r) out = r->cells;
    else out.assign(term_->cols_, Cell{});
}
std::u32string Emulator::grapheme(Point p) const { return term_->grapheme(p); }
std::optional<Hyperlink> Emulator::hyperlink(uint32_t id) const {
    // Ids count from 1, so id 1 is links_[0]. Testing for 0 first keeps id - 1 from wrapping
    // around.
    if (id == 0 || id > term_->links_.size()) return std::nullopt;
    const auto& l = term_->links_[id - 1];
    return Hyperlink{l.id, l.uri};
}
bool Emulator::is_wrapped(int32_t line) const { return term_->is_wrapped(line); }

uint32_t Emulator::mode() const { return term_->mode_; }
CursorState Emulator::cursor() const {
    const Term& t = *term_;
    CursorState s;
    s.point = {static_cast<int32_t>(t.cursor_.row), t.cursor_.col};
    // A style chosen by the program hides the configured one until DECSCUSR 0 clears it; after
    // that, changes to the default show through.
    s.style = t.program_cursor_style_.value_or(t.config_.cursor_style);
    s.visible = t.mode_ & mode::SHOW_CURSOR;
    return s;
}
const std::string& Emulator::title() const { return term_->title_; }
const std::array<std::optional<Rgb>, named::Count>& Emulator::color_overrides() const { return term_->overrides_; }

size_t Emulator::display_offset() const { return term_->display_offset_; }
void Emulator::scroll_display(int32_t delta) { term_->scroll_display(delta); }
void Emulator::scroll_to_bottom() { term_->display_offset_ = 0; }
void Emulator::scroll_to_point(Point p) {
    Term& t = *term_;
    int64_t line = std::clamp<int64_t>(p.line, -t.history_lines(), static_cast<int64_t>(t.rows_) - 1);
    int64_t top = -static_cast<int64_t>(t.display_offset_);
    int64_t bottom = top + t.rows_ - 1;
    if (line < top) t.scroll_display(top - line);
    else if (line > bottom) t.scroll_display(-(line - bottom));
}

// Both ends begin at the same point and side, replacing any earlier selection. update_selection
// then moves only the end, so the starting point stays as the anchor.
void Emulator::start_selection(SelectionKind kind, Point p, Side side) {
    term_->selection_ = SelectionState{kind, p, p, side, side};
}
void Emulator::update_selection(Point p, Side side) {
    if (!term_->selection_) return;
    term_->selection_->end = p;
    term_->selection_->end_side = side;
}
void Emulator::clear_selection() { term_->selection_.reset(); }
bool Emulator::has_selection() const { return term_->selection_ && !term_->selection_is_empty(); }
bool Emulator::selection_is_empty() const { return term_->selection_is_empty(); }
std::optional<SelectionRange> Emulator::selection_range() const { return term_->selection_range(); }
std::optional<std::string> Emulator::selection_to_string() const { return term_->selection_to_string(); }
void Emulator::select_all() {
    Term& t = *term_;
    t.selection_ = SelectionState{SelectionKind::Simple, {-t.history_lines(), 0},
                                  {static_cast<int32_t>(t.rows_) - 1, t.cols_ - 1}, Side::Left, Side::Right};
}

std::vector<Match> Emulator::search(const Regex& regex, size_t max_matches) const {
    return term_->search(regex, max_matches);
}

void Emulator::reset() { term_->full_reset(); }

}  // namespace vt
