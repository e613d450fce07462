// Temporary bodies so the public interface links; replaced by the real engine.
#include "vt/emulator.h"
#include "vt/parser.h"
#include "vt/regex.h"

namespace vt {

// Holds just the values the getters below hand back. It is an aggregate filled by position in the
// Emulator constructor, so a field moved or inserted here must be matched there.
class Term {
public:
    uint32_t cols, rows;
    Config config;
    std::string title;
    std::array<std::optional<Rgb>, named::Count> overrides{};
};
class ParserState {};

bool SelectionRange::contains(Point) const { return false; }
// The listener is dropped, so nothing here calls back.
Emulator::Emulator(uint32_t c, uint32_t r, Listener*, Config cfg) : term_(new Term{c, r, cfg, {}, {}}) {}
Emulator::~Emulator() = default;
void Emulator::set_listener(Listener*) {}
void Emulator::set_reply_sink(ReplySink) {}
void Emulator::set_scrollback(size_t) {}
void Emulator::set_default_cursor_style(CursorStyle) {}
void Emulator::set_semantic_escape_chars(std::u32string) {}
uint32_t Emulator::columns() const { return term_->cols; }
uint32_t Emulator::screen_lines() const { return term_->rows; }
size_t Emulator::history_size() const { return 0; }
size_t Emulator::scrollback() const { return term_->config.scrollback; }
// Takes effect at once in columns(), screen_lines() and the width that read_line() fills.
void Emulator::resize(uint32_t c, uint32_t r) { term_->cols = c, term_->rows = r; }
void Emulator::clear_history() {}
Cell Emulator::cell(Point) const { return {}; }
// Replaces the old contents of out with exactly columns() default cells, whatever the line number.
void Emulator::read_line(int32_t, std::vector<Cell>& out) const { out.assign(term_->cols, Cell{}); }
std::u32string Emulator::grapheme(Point) const { return {}; }
std::optional<Hyperlink> Emulator::hyperlink(uint32_t) const { return {}; }
bool Emulator::is_wrapped(int32_t) const { return false; }
// Fixed at 0x0001 | 0x0080 = 0x0081, whatever input was fed.
uint32_t Emulator::mode() const { return mode::SHOW_CURSOR | mode::LINE_WRAP; }
CursorState Emulator::cursor() const { return {}; }
// A reference into term_, not a copy; it is good only as long as that object lives.
const std::string& Emulator::title() const { return term_->title; }
const std::array<std::optional<Rgb>, named::Count>& Emulator::color_overrides() const { return term_->overrides; }
size_t Emulator::display_offset() const { return 0; }
void Emulator::scroll_display(int32_t) {}
void Emulator::scroll_to_bottom() {}
void Emulator::scroll_to_point(Point) {}
void Emulator::start_selection(SelectionKind, Point, Side) {}
void Emulator::update_selection(Point, Side) {}
void Emulator::clear_selection() {}
bool Emulator::has_selection() const { return false; }
// Agrees with has_selection() and selection_range(): no selection counts as empty.
bool Emulator::selection_is_empty() const { return true; }
std::optional<SelectionRange> Emulator::selection_range() const { return {}; }
std::optional<std::string> Emulator::selection_to_string() const { return {}; }
void Emulator::select_all() {}
std::vector<Match> Emulator::search(const Regex&, size_t) const { return {}; }
void Emulator::reset() {}

Parser::Parser() = default;
Parser::~Parser() = default;
void Parser::advance(Emulator&, std::string_view) {}
// advance() discards its input, so no bytes are held and flush_sync() has nothing to release.
bool Parser::sync_pending() const { return false; }
size_t Parser::sync_held_bytes() const { return 0; }
void Parser::flush_sync(Emulator&) {}

// Yields nullopt for every pattern and leaves the error string unwritten.
std::optional<Regex> Regex::compile(std::string_view, CaseMode, std::string*) { return {}; }
bool has_uppercase(std::string_view) { return false; }

}  // namespace vt
