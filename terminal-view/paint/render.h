#pragma once
// The cell-grid painter: measures the font, publishes the grid geometry, keeps
// the emulator's size in line with the widget and paints backgrounds,
// selection, find matches, the hovered link, glyphs, underline, strikeout, the
// cursor and the input method's pre-edit text.

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "terminal-view/emulator/colors.h"
#include "terminal-view/emulator/fair_mutex.h"
#include "terminal-view/paint/row_repaint.h"
#include "vt/emulator.h"

namespace korvid {

// Geometry of a terminal's last paint, read by the pointer handlers.
struct GridLayout {
    QRectF bounds;   // the terminal element, in widget coordinates
    QPointF origin;  // the first cell: bounds origin plus the left and top paddings
    QSizeF cell_size;
};

struct SharedGridLayout {
    mutable std::mutex mutex;
    GridLayout layout;

    GridLayout get() const {
        std::lock_guard lock(mutex);
        return layout;
    }
};

using ResizeCallback = std::function<void(uint16_t columns, uint16_t rows)>;

// The emulator behind its lock, as the painter needs it.
struct EmulatorAccess {
    FairMutex* mutex = nullptr;
    vt::Emulator* emulator = nullptr;
};

// The glyphs of one cell's text (its character or whole grapheme cluster) as
// the font system shapes it, with fallback fonts, relative to the pen position
// on the baseline. Kept compact: a busy screen holds thousands.
struct ShapedGlyph {
    quint32 glyph = 0;
    uint16_t face = 0;      // FontSet::face
    bool embolden = false;  // bold requested, the face is lighter
    float x = 0, y = 0;
};

struct ShapedCell {
    std::vector<ShapedGlyph> glyphs;
    float advance = 0;
    bool own_face = false;  // one glyph of the family's own face, drawn at the cell's left edge
};

// Regular, bold, italic and bold-italic faces of one family at one (possibly
// fractional) pixel size, with their raw fonts for drawing glyph runs. Rebuilt
// only when family or size change.
class FontSet {
public:
    void ensure(const QString& family, float pixel_size);
    const QFont& font(bool bold, bool italic) const { return fonts_[index(bold, italic)]; }
    const QRawFont& raw(bool bold, bool italic) const { return raws_[index(bold, italic)]; }
    // The glyph of an ASCII character in the face, 0 when the face lacks it.
    quint32 ascii_glyph(bool bold, bool italic, char32_t ch) const {
        return ch < 128 ? ascii_[index(bold, italic)][ch] : 0;
    }
    // Bold drawn by emboldening: the family has no face of that weight (bold italic).
    bool synthetic_bold(bool bold, bool italic) const { return synthetic_bold_[index(bold, italic)]; }
    // Measured from the regular face actually used: advance of "M", ascent, descent.
    float cell_advance() const { return advance_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float pixel_size() const { return size_; }
    // Whether every printable ASCII glyph of the four faces, on a row of this height,
    // stays inside the row (with a pixel to spare for rounding).
    bool ascii_fits(float line_height) const;
    // The shaped text of one cell; wide cells are centred in their two columns.
    // Pointers stay valid until the next begin_paint(). Once the paint's shaping
    // deadline has passed, text not shaped before is left for a later paint: null,
    // and deferred() is set. Every paint shapes at least min_shaped_per_paint new
    // texts, so a paint that is slow for other reasons still makes progress.
    const ShapedCell* shape(std::u32string_view text, bool bold, bool italic, bool wide);
    static constexpr size_t min_shaped_per_paint = 16;
    // Called once per paint: bounds the shaping memo. With a deadline, text never
    // shaped before is shaped only until then.
    void begin_paint(std::optional<std::chrono::steady_clock::time_point> shaping_deadline = std::nullopt);
    // Some cell of this paint was left unshaped: the caller paints again soon.
    bool deferred() const { return deferred_; }
    // A face that shaped glyphs refer to.
    const QRawFont& face(uint16_t id) const { return faces_[id]; }

private:
    static int index(bool bold, bool italic) { return (bold ? 1 : 0) | (italic ? 2 : 0); }
    quint32 own_glyph(int face, char32_t ch) const;
    QRawFont sized(const QRawFont& raw);
    uint16_t face_id(const QRawFont& raw);
    QString family_;
    float size_ = -1;
    float advance_ = 0, ascent_ = 0, descent_ = 0;
    float ascii_top_ = 0, ascii_bottom_ = 0;  // the ASCII glyphs' extent above and below the baseline
    std::array<QFont, 4> fonts_;
    std::array<QRawFont, 4> raws_;
    std::array<bool, 4> synthetic_bold_{};
    std::array<std::array<quint32, 128>, 4> ascii_{};  // glyphs of ASCII characters
    void shape_into(ShapedCell& cell, std::u32string_view text, int face, bool wide);
    bool take_new_shape();
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    bool deferred_ = false;
    size_t shaped_this_paint_ = 0;
    float sized_advance(uint16_t face, const QRawFont& raw, quint32 glyph);
    static constexpr size_t shaped_generation = 16384;  // about two busy screens
    std::unordered_map<std::u32string, ShapedCell> shaped_, shaped_before_;
    // Cells of one character, kept across generations: a character set (CJK,
    // Hangul, emoji) holds tens of thousands, each costly to shape through the
    // font system's fallback (its glyph is loaded for its advance), and text
    // that streams by shows them again and again. Emptied when full.
    static constexpr size_t single_limit = 65536;
    std::unordered_map<uint32_t, ShapedCell> single_;
    // Advances of glyphs at the exact size by face and glyph: marks and bases
    // recur in many clusters. Emptied when full.
    static constexpr size_t advance_limit = 65536;
    std::unordered_map<uint64_t, float> advances_;
    std::unordered_map<QString, QRawFont> sized_;  // fallback faces at the exact size
    // The same by the face the font system shaped with (one entry per face it
    // used), found without building the name key.
    std::vector<std::pair<QRawFont, QRawFont>> sized_by_face_;
    std::vector<QRawFont> faces_;  // faces of shaped glyphs
};

// What one paint needs, captured by the view.
struct PaintSnapshot {
    QString font_family;
    TerminalPalette palette;
    float font_size = 14;
    float cell_width = 8.4f;  // estimates until measured
    float line_height = 19.6f;
    float line_height_factor = 1.4f;
    std::optional<QString> marked_text;
    std::optional<size_t> find_current;
    std::shared_ptr<const std::vector<vt::Match>> find_matches;
    std::optional<vt::Match> hovered_link;
    std::array<float, 4> padding{8, 8, 8, 8};  // top, right, bottom, left
    EmulatorAccess emulator;
    std::shared_ptr<SharedGridLayout> layout;
    std::shared_ptr<ResizeCallback> on_resize;
    bool cursor_visible = true;
    bool focused = false;
    // Text never shown before is shaped for at most this long in one paint (the
    // rest waits for the next); none: everything is shaped.
    std::optional<std::chrono::milliseconds> shaping_budget;
};

// Grid size that fits the bounds: at least 1 by 1.
std::pair<uint32_t, uint32_t> grid_size_for(const QRectF& bounds, const std::array<float, 4>& padding,
                                            float cell_width, float line_height);

// Updates the snapshot's cell width and line height from the font ("M").
void measure_cell(PaintSnapshot& snapshot, FontSet& fonts);

// The whole paint: measure, publish the layout, resize and copy the visible grid
// under the emulator lock, then draw the grid and pre-edit text without it.
void paint_terminal(QPainter& painter, const QRectF& bounds, PaintSnapshot& snapshot, FontSet& fonts);

// What one paint needs of the emulator, copied under its lock so that drawing runs
// without it: the visible cells with their colours resolved, the clusters of cells
// that carry combining marks or joiners, and the cursor.
struct GridFrame {
    uint32_t cols = 0, rows = 0;
    int32_t offset = 0;                                         // the emulator's display offset
    std::vector<RenderCell> cells;                              // rows * cols, row by row
    std::vector<std::pair<uint32_t, std::u32string>> clusters;  // cell index -> cluster, ascending
    Hsla default_fg, default_bg, cursor_color;
    vt::CursorState cursor;
    bool cursor_shown = false;  // on screen, not hidden by mode or shape, not scrolled away
    // Per row: whether its text may draw beyond the row's own band (characters other than
    // ASCII and box shapes: fallback glyphs, emoji, stacked marks), onto the rows beside it.
    // Such text is cut off a fixed number of rows away (a tall stack of marks at its top).
    std::vector<uint8_t> reaches_out;
    // ASCII glyphs of the font stay inside their row (set by capture_for_paint): else
    // every row counts as reaching out.
    bool ascii_fits = false;

    // The text of the cell at (row, col): its cluster when it has one, else its character.
    std::u32string cluster(uint32_t row, uint32_t col) const;
};

// Copies the visible grid into `frame`. Call with the emulator lock held.
void capture_frame(const vt::Emulator& emulator, const TerminalPalette& palette, GridFrame& frame);

// The first part of a paint: measures the font into the snapshot, publishes the layout,
// and under the emulator lock resizes the emulator to the bounds and copies the grid.
void capture_for_paint(const QRectF& bounds, PaintSnapshot& snapshot, FontSet& fonts, GridFrame& frame);

// Repaints only the marked rows, each left exactly as a whole paint of the frame leaves
// it: its band cleared, then every row that draws into it (its own and neighbours whose
// text reaches out, cut off where a whole paint cuts it), then the cursor, clipped to
// the band.
void paint_rows(QPainter& painter, const QRectF& bounds, const PaintSnapshot& snapshot, FontSet& fonts,
                const GridFrame& frame, const RowSet& rows);

// Paints the whole frame: the background, every row, the cursor. The painter comes
// without a clip of its own (a paint event's region stays): text is clipped row by row.
void paint_grid(QPainter& painter, const QRectF& bounds, const PaintSnapshot& snapshot, FontSet& fonts,
                const GridFrame& frame);
void paint_marked_text(QPainter& painter, const QRectF& bounds, const PaintSnapshot& snapshot, FontSet& fonts,
                       const GridFrame& frame);

}  // namespace korvid
