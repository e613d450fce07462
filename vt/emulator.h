#pragma once
// The terminal emulator: screen grid with history, modes, cursor, colour
// overrides, selection, search and resize with reflow. Fed by vt::Parser;
// talks outward only through a Listener and a ReplySink. Not thread-safe: the
// owner serialises access (the view holds a mutex around it).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vt/cell.h"
#include "vt/grid_cell.h"
#include "vt/listener.h"
#include "vt/regex.h"
#include "vt/types.h"

namespace vt {

class Term;

struct Config {
    size_t scrollback = 10000;  // history lines of the primary screen
    CursorStyle cursor_style;   // default shape and blink; DECSCUSR 0 returns to it
    // Where a semantic (word) selection stops.
    std::u32string semantic_escape_chars = U",\u2502`|:\"' ()[]{}<>\t";
};

enum class SelectionKind : uint8_t { Simple, Semantic, Lines };

// A selection as readers see it: inclusive start and end points in grid
// coordinates (start <= end), and whether it is a block (rectangular) range.
struct SelectionRange {
    Point start;
    Point end;
    bool is_block = false;
    // True when (line, column) lies inside, the way the painter marks cells.
    bool contains(Point p) const;
};

struct CursorState {
    Point point;  // screen line (0 = top) and column
    CursorStyle style;  // effective: the program's DECSCUSR style, else the default
    bool visible = true;  // DECTCEM
};

class Emulator {
public:
    Emulator(uint32_t columns, uint32_t screen_lines, Listener* listener = nullptr, Config config = {});
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // --- configuration
    void set_listener(Listener* listener);
    void set_reply_sink(ReplySink sink);
    void set_scrollback(size_t lines);  // shrinking drops the oldest lines
    void set_default_cursor_style(CursorStyle style);
    void set_semantic_escape_chars(std::u32string chars);
    // Colours the colour queries answer with when no override is set (slots 0..258:
    // indexed 0..255, foreground, background, cursor). xterm's until the view sets its palette.
    void set_base_color(uint16_t slot, Rgb color);
    // Cell size in pixels, for the pixel size queries (CSI 14 t, CSI 16 t).
    void set_cell_pixel_size(uint32_t width, uint32_t height);

    // --- size and history
    uint32_t columns() const;
    uint32_t screen_lines() const;
    size_t history_size() const;  // lines currently in history (0 on the alternate screen)
    size_t scrollback() const;    // configured limit
    void resize(uint32_t columns, uint32_t screen_lines);
    void clear_history();  // scrolls to the bottom, drops all history and the selection

    // --- reading the grid (line: 0 = top screen line, negative = history)
    Cell cell(Point p) const;  // out-of-range points read as a blank cell
    // Copies `line` into `out` (exactly columns() cells).
    void read_line(int32_t line, std::vector<Cell>& out) const;
    // The whole grapheme of a cell: its character plus combining marks and
    // joiners; empty for a never-written cell.
    std::u32string grapheme(Point p) const;
    std::optional<Hyperlink> hyperlink(uint32_t id) const;
    bool is_wrapped(int32_t line) const;  // the line's last cell carries WRAPLINE

    // --- state
    uint32_t mode() const;  // vt::mode bits
    CursorState cursor() const;
    const std::string& title() const;
    const std::array<std::optional<Rgb>, named::Count>& color_overrides() const;

    // --- viewport
    size_t display_offset() const;  // lines scrolled back from the bottom
    void scroll_display(int32_t delta);  // positive: towards older lines
    void scroll_to_bottom();
    void scroll_to_point(Point p);  // least move that shows p's line (clamped)

    // --- selection
    void start_selection(SelectionKind kind, Point p, Side side);
    void update_selection(Point p, Side side);
    void clear_selection();
    bool has_selection() const;  // a selection exists and is not empty
    bool selection_is_empty() const;  // true without a selection
    std::optional<SelectionRange> selection_range() const;
    std::optional<std::string> selection_to_string() const;
    void select_all();  // oldest history line, column 0 .. last column of the last screen line

    // --- search: matches left to right from the oldest history line, at most max_matches
    static constexpr size_t MAX_SEARCH_MATCHES = 5000;
    std::vector<Match> search(const Regex& regex, size_t max_matches = MAX_SEARCH_MATCHES) const;

    // --- whole-terminal reset (RIS)
    void reset();

    Term& term() { return *term_; }
    const Term& term() const { return *term_; }

private:
    std::unique_ptr<Term> term_;
};

}  // namespace vt
