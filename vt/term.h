#pragma once
// The emulator's state and the control functions the parser dispatches to.
// Internal to the engine: readers go through vt::Emulator.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vt/emulator.h"
#include "vt/grid.h"
#include "vt/history.h"

namespace vt {

// Parameters of one CSI sequence. A value of 0 stands for an omitted one.
struct CsiParams {
    static constexpr size_t MAX = 32;  // more parameters than any sequence uses; extra ones are dropped
    uint16_t count = 0;
    std::array<uint16_t, MAX> value{};
    std::array<bool, MAX> sub{};  // the value followed a ':' (a sub-parameter of the one before)
    uint16_t get(size_t i, uint16_t fallback) const {
        return i < count && value[i] != 0 ? value[i] : fallback;
    }
};

struct Charsets {
    std::array<char, 4> g{'B', 'B', 'B', 'B'};  // 'B' ASCII, '0' DEC special graphics
    uint8_t gl = 0;  // 0: G0 active (SI), 1: G1 active (SO)
    bool special_active() const { return g[gl] == '0'; }
};

struct CursorData {
    uint32_t row = 0;
    uint32_t col = 0;
    bool pending_wrap = false;  // the last column was written; the next character wraps first
    Cell pen;  // attributes given to written and erased cells (flags::PROTECTED: DECSCA)
    Charsets charsets;
    bool origin = false;
    bool saved = false;  // in a saved cursor: DECSC stored it
};

struct SelectionState {
    SelectionKind kind = SelectionKind::Simple;
    Point start, end;
    Side start_side = Side::Left, end_side = Side::Left;
};

// "rgb:r/g/b" or "#rrggbb" (and the other X11 hex forms) as sent by OSC 4/10/11/12.
std::optional<Rgb> parse_xterm_color(std::string_view text);
// xterm's default colours: the 256 indexed ones, then foreground, background, cursor.
std::array<Rgb, named::Cursor + 1> default_base_colors();

class Term {
public:
    Term(uint32_t columns, uint32_t lines, Listener* listener, Config config);

    // --- called by the parser (term.cpp, csi.cpp, esc.cpp, osc.cpp)
    void print(char32_t c);
    void print_ascii(const uint8_t* s, size_t n);
    void print_run(const char32_t* s, size_t n);  // decoded printable characters, any width
    void execute(uint8_t c);
    void csi_dispatch(const CsiParams& p, std::string_view intermediates, char final);
    void esc_dispatch(std::string_view intermediates, char final);
    void osc_dispatch(std::string_view payload, bool bel_terminated);
    void end_of_chunk();  // raises the wake-up when something changed

    // --- control functions (term.cpp)
    void linefeed();                   // LF, VT, FF, IND
    void reverse_index();              // RI
    void carriage_return();            // CR
    void backspace();                  // BS
    void backward(uint32_t n);         // BS, CUB: with reverse wraparound onto earlier lines
    void tab(uint16_t n);              // HT, CHT
    void back_tab(uint16_t n);         // CBT
    void goto_pos(int64_t row, int64_t col);  // CUP, HVP (origin-relative)
    void goto_row(int64_t row);        // VPA
    void goto_col(int64_t col);        // CHA, HPA
    void move_up(uint32_t n);          // CUU
    void move_down(uint32_t n);        // CUD
    void move_forward(uint32_t n);     // CUF
    void move_backward(uint32_t n);    // CUB
    void move_down_to_edge(uint32_t n);     // VPR: not stopped by the margins
    void move_forward_to_edge(uint32_t n);  // HPR
    void scroll_up(uint32_t n);        // SU (within the region)
    void scroll_down(uint32_t n);      // SD
    void scroll_left(uint32_t n);      // SL
    void scroll_right(uint32_t n);     // SR
    void insert_columns(uint32_t n);   // DECIC
    void delete_columns(uint32_t n);   // DECDC
    void insert_lines(uint32_t n);     // IL
    void delete_lines(uint32_t n);     // DL
    void shift_lines_at_cursor(uint32_t n, bool insert);
    void insert_blank(uint32_t n);     // ICH
    void delete_chars(uint32_t n);     // DCH
    void erase_chars(uint32_t n);      // ECH
    void erase_in_line(uint16_t how, bool selective = false);     // EL, DECSEL
    void erase_in_display(uint16_t how, bool selective = false);  // ED, DECSED
    void repeat_last(uint32_t n);      // REP
    void set_scrolling_region(uint32_t top, uint32_t bottom);  // DECSTBM (1-based, 0 = default)
    void set_lr_margins(uint32_t left, uint32_t right);        // DECSLRM (1-based, 0 = default)
    void set_lr_mode(bool on);                                 // DECLRMM (69)
    void reset_margins();
    void protect(uint16_t how);                                // DECSCA
    void save_cursor();                // DECSC
    void restore_cursor();             // DECRC
    void screen_alignment();           // DECALN
    void set_tab_stop();               // HTS
    void clear_tab_stops(uint16_t how);  // TBC
    void soft_reset();                 // DECSTR
    void full_reset();                 // RIS
    void bell();

    // --- SGR and modes (sgr.cpp, modes.cpp)
    void sgr(const CsiParams& p);
    void set_mode(const CsiParams& p, bool dec, bool on);
    void report_mode(uint16_t number, bool dec);  // DECRQM
    void swap_alternate(bool enter, bool save_cursor, bool clear);
    void clear_alternate();

    // --- queries (reports.cpp)
    void reply(std::string_view bytes);
    void device_status(uint16_t what);  // DSR
    void window_op(const CsiParams& p);  // XTWINOPS: size reports, title stack
    void push_title();
    void pop_title();

    // --- history and viewport (term.cpp)
    void push_history(Row& row);
    int32_t history_lines() const { return alt_ ? 0 : static_cast<int32_t>(history_.size()); }
    void scroll_display(int64_t delta);
    void clear_history();
    void set_scrollback(size_t lines);

    // --- reading
    Cell cell(Point p) const;
    void read_line(int32_t line, Row& out) const;  // full width
    std::u32string grapheme(Point p) const;
    bool is_wrapped(int32_t line) const;

    // --- selection (selection.cpp)
    std::optional<SelectionRange> selection_range() const;
    bool selection_is_empty() const;
    std::optional<std::string> selection_to_string() const;
    void on_lines_scrolled_into_history(size_t count, size_t dropped);

    // --- search (search.cpp)
    std::vector<Match> search(const Regex& regex, size_t max_matches) const;

    // --- resize (reflow.cpp)
    void resize(uint32_t columns, uint32_t lines);
    void reflow_primary(uint32_t columns, uint32_t lines);
    void crop_alternate(uint32_t columns, uint32_t lines);

    // state, read by the Emulator facade
    uint32_t cols_, rows_;
    Grid primary_, alternate_;
    Grid* grid_;
    bool alt_ = false;
    History history_;
    CursorData cursor_;
    CursorData saved_primary_, saved_alt_;
    uint32_t top_ = 0, bottom_;  // scrolling region [top_, bottom_)
    uint32_t left_ = 0, right_;  // left and right margins [left_, right_) while lr_mode_ is set
    bool lr_mode_ = false;       // DECLRMM: DECSLRM is accepted, CSI s sets margins
    bool margins_ = false;       // left_ > 0 or right_ < cols_: printing takes the margin-aware path
    bool reverse_wrap_ = false;  // mode 45
    std::vector<bool> tabs_;
    uint32_t mode_ = mode::SHOW_CURSOR | mode::LINE_WRAP;
    Config config_;
    std::optional<CursorStyle> program_cursor_style_;
    std::string title_;
    std::vector<std::string> title_stack_;
    std::array<std::optional<Rgb>, named::Count> overrides_{};
    struct Link {
        std::string id, uri;
    };
    std::vector<Link> links_;  // id n is links_[n - 1]
    std::unordered_map<std::string, uint32_t> link_ids_;
    std::array<Rgb, named::Cursor + 1> base_colors_ = default_base_colors();  // answers colour queries
    uint32_t cell_width_px_ = 0, cell_height_px_ = 0;  // answers size queries in pixels
    size_t display_offset_ = 0;
    std::optional<SelectionState> selection_;
    Listener* listener_;
    ReplySink reply_;
    bool dirty_ = false;
    char32_t last_char_ = 0;  // for REP
    bool rep_ready_ = false;  // the last thing written was a graphic character: REP repeats it
    bool last_was_joiner_ = false;  // a ZWJ ended the last grapheme: the next character joins it
    int64_t last_row_ = -1;  // where the last grapheme was written
    uint32_t last_col_ = 0;

    Cell blank() const;  // an erased cell: the pen's background, no character (back-colour erase)
    Row& row(uint32_t line) { return (*grid_)[line]; }
    void wrap_to_next_line();
    void write_cell(char32_t c, int width);
    void attach_to_last(char32_t c);
    void attach_to_last_at(Row& r, uint32_t col, char32_t c);
    void clear_row_range(Row& r, uint32_t from, uint32_t to);
    void erase_unprotected(Row& r, uint32_t from, uint32_t to);
    void cut_wide_at(Row& r, uint32_t col);
    void shift_row_right(Row& r, uint32_t at, uint32_t end, uint32_t n);  // insert n blanks at `at`
    void shift_row_left(Row& r, uint32_t at, uint32_t end, uint32_t n);   // delete n cells at `at`
    void scroll_rect(uint32_t top, uint32_t bottom, uint32_t n, bool up);  // [left_, right_) only
    // Margins that bound the cursor: the left/right margins when it is inside them, else the screen.
    uint32_t left_bound() const { return cursor_.col >= left_ ? left_ : 0; }
    uint32_t right_bound() const { return cursor_.col < right_ ? right_ : cols_; }
    bool in_lr_margins() const { return cursor_.col >= left_ && cursor_.col < right_; }
    void split_wide_at_edges(Row& r, uint32_t from, uint32_t to);
    void reset_tabs();
    uint32_t link_for(std::string_view id, std::string_view uri);
    const Row* row_at(int32_t line, Row& scratch) const;
};

}  // namespace vt
