/*
 * Paints a terminal's grid, cursor and marked text with QPainter. A paint first measures the cell
 * from the font, publishes the resulting layout under its own mutex, then locks the emulator,
 * resizes it to the grid that fits and draws from it. Each row is built up in layers, from
 * backgrounds to text and lines, and the cursor and marked text go over the finished rows. The
 * drawing code relies on the cell size and the fonts prepared by the measuring step, so that step
 * has to come first.
 */
#include "terminal-view/render.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <algorithm>
#include <cmath>

namespace korvid {

namespace {

constexpr float selection_alpha = 0.35f;
constexpr Hsla current_match_color{0.08297f, 1.0f, 0.55098f, 2.0f / 3.0f};  // #ff8c1a
constexpr Hsla other_match_color{0.12887f, 1.0f, 0.61961f, 0.4f};  // #ffd33d
constexpr float marked_text_tint_alpha = 0.22f;

Hsla with_alpha(Hsla c, float a) {
    c.a = a;
    return c;
}

Hsla named_color(const TerminalPalette& palette, const ColorOverrides& overrides, uint16_t n) {
    return resolve_color(palette, overrides, vt::ColorRef::make_named(n));
}

// A cell holding 0 counts as empty, just like a space; neither needs a glyph.
bool is_blank(char32_t ch) { return ch == 0 || ch == U' '; }

QString to_qstring(char32_t ch) { return QString::fromUcs4(&ch, 1); }

// Columns [first, last] of a range that covers `line`, clipped to the grid.
std::optional<std::pair<uint32_t, uint32_t>> columns_on_line(const vt::Match& m, int32_t line, uint32_t cols) {
    if (m.start.line > line || m.end.line < line || cols == 0) return std::nullopt;
    uint32_t first = m.start.line == line ? m.start.column : 0;
    uint32_t last = m.end.line == line ? m.end.column : cols - 1;
    last = std::min(last, cols - 1);
    // A range that starts past the right edge has nothing to show: with 80 columns and a start at
    // 90, last is clipped to 79 and falls below first.
    if (first > last) return std::nullopt;
    return std::make_pair(first, last);
}

// Draws runs of glyphs at fixed cell positions; cells the face lacks are drawn
// one by one with the font's fallback.
class GlyphBatcher {
public:
    GlyphBatcher(QPainter& p, FontSet& fonts, float baseline) : p_(p), fonts_(fonts), baseline_(baseline) {}
    // Glyphs wait until the style changes, so the last run is drawn only here. The painter and the
    // fonts must outlive the batcher.
    ~GlyphBatcher() { flush(); }

    // box_width: the cell's width, two cells for a wide character.
    void add(char32_t ch, float x, const Hsla& color, bool bold, bool italic, float box_width, bool wide) {
        // Index 0 means the face has no such glyph. Wide characters are given 0 without a lookup,
        // which sends them down the centring path even if the face has them.
        quint32 g = wide ? 0 : fonts_.glyph(bold, italic, ch);
        if (g == 0) {
            // Drawn alone, with font fallback, centred in its box when narrower
            // (a wide character from a font with other proportions).
            flush();
            const QFont& font = fonts_.font(bold, italic);
            const QString text = to_qstring(ch);
            const float advance = float(QFontMetricsF(font).horizontalAdvance(text));
            p_.setFont(font);
            p_.setPen(to_qcolor(color));
            // A 16-pixel text in a 20-pixel box moves right by 2; one wider than the box starts at
            // its left edge.
            p_.drawText(QPointF(x + std::max(0.0f, (box_width - advance) / 2), baseline_), text);
            return;
        }
        // A run is drawn with one pen and one face, so a change of colour, weight or slant ends
        // it. The stored style means nothing while the run is empty.
        if (!glyphs_.empty() && (color != color_ || bold != bold_ || italic != italic_)) flush();
        color_ = color;
        bold_ = bold;
        italic_ = italic;
        glyphs_.push_back(g);
        positions_.push_back(QPointF(x, baseline_));
    }

    void flush() {
        if (glyphs_.empty()) return;
        QGlyphRun run;
        run.setRawFont(fonts_.raw(bold_, italic_));
        run.setGlyphIndexes(glyphs_);
        run.setPositions(positions_);
        p_.setPen(to_qcolor(color_));
        // The positions are already in painter coordinates, hence the zero origin.
        p_.drawGlyphRun(QPointF(0, 0), run);
        glyphs_.clear();
        positions_.clear();
    }

private:
    QPainter& p_;
    FontSet& fonts_;
    float baseline_;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
    Hsla color_;
    bool bold_ = false, italic_ = false;
};

// Centres the text height in the line and returns the distance from the row's top to the baseline:
// a line of 20 with ascent 12 and descent 4 gives 2 + 12 = 14.
float baseline_offset(FontSet& fonts, float line_height) {
    QFontMetricsF fm(fonts.font(false, false));
    return (line_height - float(fm.ascent() + fm.descent())) / 2 + float(fm.ascent());
}

// Paints one row, back to front. The translucent selection and match fills come before the glyphs,
// so they tint the background and not the text.
void paint_row(QPainter& p, const PaintSnapshot& s, FontSet& fonts, const std::vector<RenderCell>& cells,
               int32_t line, float x0, float y, const Hsla& default_bg, const Hsla& default_fg,
               const Hsla& cursor_color) {
    const float cw = s.cell_width, L = s.line_height;
    const uint32_t cols = static_cast<uint32_t>(cells.size());
    // Backgrounds: runs of equal colour; the default background is already there.
    for (uint32_t c = 0; c < cols;) {
        // e is one past the run: equal colours in columns 3 to 6 give c = 3 and e = 7, one
        // rectangle four cells wide.
        uint32_t e = c + 1;
        while (e < cols && cells[e].bg == cells[c].bg) ++e;
        if (cells[c].bg != default_bg) p.fillRect(QRectF(x0 + c * cw, y, (e - c) * cw, L), to_qcolor(cells[c].bg));
        c = e;
    }
    // Selection.
    const QColor selection = to_qcolor(with_alpha(cursor_color, selection_alpha));
    for (uint32_t c = 0; c < cols;) {
        if (!cells[c].selected) {
            ++c;
            continue;
        }
        uint32_t e = c + 1;
        while (e < cols && cells[e].selected) ++e;
        p.fillRect(QRectF(x0 + c * cw, y, (e - c) * cw, L), selection);
        c = e;
    }
    // Find matches: binary search for the first that may cover the line, then walk.
    if (s.find_matches && !s.find_matches->empty()) {
        const auto& ms = *s.find_matches;
        auto it = std::lower_bound(ms.begin(), ms.end(), line,
                                   [](const vt::Match& m, int32_t l) { return m.end.line < l; });
        for (; it != ms.end() && it->start.line <= line; ++it) {
            auto span = columns_on_line(*it, line, cols);
            if (!span) continue;
            // find_current is an index into this same list, so both have to come from the same
            // search result.
            bool current = s.find_current && *s.find_current == size_t(it - ms.begin());
            p.fillRect(QRectF(x0 + span->first * cw, y, (span->second - span->first + 1) * cw, L),
                       to_qcolor(current ? current_match_color : other_match_color));
        }
    }
    if (s.hovered_link) {
        if (auto span = columns_on_line(*s.hovered_link, line, cols))
            p.fillRect(QRectF(x0 + span->first * cw, y + L - 2, (span->second - span->first + 1) * cw, 1),
                       to_qcolor(default_fg));
    }
    // Glyphs, then underline and strikeout.
    {
        // The inner scope makes the batcher's destructor draw the last run before the underlines
        // and strikeouts below are painted.
        GlyphBatcher glyphs(p, fonts, y + baseline_offset(fonts, L));
        for (uint32_t c = 0; c < cols; ++c) {
            const RenderCell& rc = cells[c];
            // A spacer is the second half of a wide character, which is drawn from its first cell
            // across both.
            if (rc.flags & (vt::flags::WIDE_CHAR_SPACER | vt::flags::HIDDEN)) continue;
            const bool wide = rc.flags & vt::flags::WIDE_CHAR;
            if (!is_blank(rc.ch))
                glyphs.add(rc.ch, x0 + c * cw, rc.fg, rc.flags & vt::flags::BOLD, rc.flags & vt::flags::ITALIC,
                           wide ? 2 * cw : cw, wide);
        }
    }
    for (uint32_t c = 0; c < cols; ++c) {
        const RenderCell& rc = cells[c];
        if (rc.flags & (vt::flags::WIDE_CHAR_SPACER | vt::flags::HIDDEN)) continue;
        float w = (rc.flags & vt::flags::WIDE_CHAR) ? 2 * cw : cw;
        // Blank cells are not skipped here, so underlined spaces show their line. Each underline
        // style in the mask is drawn as the same one-pixel line.
        if (rc.flags & vt::flags::ALL_UNDERLINES) p.fillRect(QRectF(x0 + c * cw, y + L - 2, w, 1), to_qcolor(rc.fg));
        if (rc.flags & vt::flags::STRIKEOUT) p.fillRect(QRectF(x0 + c * cw, y + L / 2, w, 1), to_qcolor(rc.fg));
    }
}

// Draws the cursor over the finished rows: a filled shape in a focused view, an outline in an
// unfocused one or for the hollow shape.
void paint_cursor(QPainter& p, const PaintSnapshot& s, FontSet& fonts, const vt::Emulator& emu, float x0, float y0,
                  const Hsla& default_bg, const Hsla& cursor_color) {
    // The cursor belongs to the live screen, so nothing is drawn while the view is scrolled back.
    if (emu.display_offset() != 0 || !(emu.mode() & vt::mode::SHOW_CURSOR)) return;
    // cursor_visible counts only with focus; an unfocused view keeps its outline whatever the flag
    // says.
    if (!s.cursor_visible && s.focused) return;
    const vt::CursorState cur = emu.cursor();
    if (cur.point.line < 0 || cur.point.line >= int32_t(emu.screen_lines())) return;
    if (cur.style.shape == vt::CursorShape::Hidden) return;
    const float cw = s.cell_width, L = s.line_height;
    const vt::Cell cell = emu.cell(cur.point);
    const float x = x0 + cur.point.column * cw, y = y0 + cur.point.line * L;
    const float D = (cell.flags & vt::flags::WIDE_CHAR) ? 2 * cw : cw;
    const QColor color = to_qcolor(cursor_color);
    if (s.focused && cur.style.shape != vt::CursorShape::HollowBlock) {
        switch (cur.style.shape) {
            case vt::CursorShape::Block:
                p.fillRect(QRectF(x, y, D, L), color);
                if (!is_blank(cell.ch) && !(cell.flags & vt::flags::HIDDEN)) {
                    // The block has just covered the character, so it is drawn again in the
                    // default background colour to stand out against the cursor.
                    GlyphBatcher g(p, fonts, y + baseline_offset(fonts, L));
                    g.add(cell.ch, x, default_bg, cell.flags & vt::flags::BOLD, cell.flags & vt::flags::ITALIC, D,
                          cell.flags & vt::flags::WIDE_CHAR);
                }
                break;
            case vt::CursorShape::Underline:
                p.fillRect(QRectF(x, y + L - 2, D, 2), color);
                break;
            case vt::CursorShape::Beam:
                p.fillRect(QRectF(x, y, 2, L), color);
                break;
            default:
                break;
        }
        return;
    }
    // Four one-pixel edges, kept inside the cell so they do not spill into its neighbours.
    p.fillRect(QRectF(x, y, D, 1), color);
    p.fillRect(QRectF(x, y + L - 1, D, 1), color);
    p.fillRect(QRectF(x, y, 1, L), color);
    p.fillRect(QRectF(x + D - 1, y, 1, L), color);
}

}  // namespace

// Rebuilds the four faces and their ASCII glyph tables when the family or size changes; otherwise
// it returns at once, so it can be called on each paint.
void FontSet::ensure(const QString& family, float pixel_size) {
    if (family == family_ && pixel_size == size_) return;
    family_ = family;
    size_ = pixel_size;
    for (int i = 0; i < 4; ++i) {
        QFont f(family);
        // Qt needs a pixel size above zero: 13.6 becomes 14, and 0.3 rounds to 0 and is raised to
        // 1.
        f.setPixelSize(std::max(1, int(std::lround(pixel_size))));
        // Bit 0 of the slot is bold and bit 1 italic, so slot 3 is both. index() has to number the
        // styles the same way.
        f.setWeight((i & 1) ? QFont::Bold : QFont::Normal);
        f.setItalic(i & 2);
        f.setStyleHint(QFont::Monospace);
        f.setKerning(false);
        fonts_[i] = f;
        raws_[i] = QRawFont::fromFont(f);
        for (char32_t ch = 0; ch < 128; ++ch) {
            QChar qc(static_cast<char16_t>(ch));
            quint32 g = 0;
            int n = 1;
            // Control codes, and every character of an invalid raw font, keep 0, which the batcher
            // takes as missing and draws through QFont instead.
            if (raws_[i].isValid() && ch >= 32) raws_[i].glyphIndexesForChars(&qc, 1, &g, &n);
            ascii_[i][ch] = g;
        }
    }
}

// Returns the glyph index, or 0 when the face has none. ensure() must have filled the tables
// first.
quint32 FontSet::glyph(bool bold, bool italic, char32_t ch) {
    const int i = index(bold, italic);
    if (ch < 128) return ascii_[i][ch];
    if (!raws_[i].isValid()) return 0;
    char16_t units[2] = {0, 0};
    int count = 1;
    // Beyond the basic plane Qt wants a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
    // splits into 0xD83D and 0xDE00.
    if (ch >= 0x10000) {
        units[0] = char16_t(0xD800 + ((ch - 0x10000) >> 10));
        units[1] = char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF));
        count = 2;
    } else {
        units[0] = char16_t(ch);
    }
    QChar qc[2] = {QChar(units[0]), QChar(units[1])};
    quint32 g[2] = {0, 0};
    int n = 2;
    // n goes in as the room in g and comes back as the glyph count; a surrogate pair must also end
    // up as exactly one glyph.
    if (!raws_[i].glyphIndexesForChars(qc, count, g, &n) || n != 1) return 0;
    return g[0];
}

// Padding is ordered top, right, bottom, left. A width of 814 with 5 on each side and cells of 8
// gives 100.5, so 100 columns; the part cell is left over.
std::pair<uint32_t, uint32_t> grid_size_for(const QRectF& bounds, const std::array<float, 4>& padding,
                                            float cell_width, float line_height) {
    auto fit = [](double space, float cell) -> uint32_t {
        if (cell <= 0) return 1;
        double q = space / cell;
        // The cap keeps the counts within the uint16_t that on_resize takes. Padding larger than
        // the view makes q negative, which ends as one cell, never zero.
        uint32_t n = q > 0 ? static_cast<uint32_t>(std::min(q, 65535.0)) : 0;
        return std::max<uint32_t>(n, 1);
    };
    return {fit(bounds.width() - padding[3] - padding[1], cell_width),
            fit(bounds.height() - padding[0] - padding[2], line_height)};
}

// Sets the snapshot's cell from the regular face: the width of "M", and ascent plus descent times
// the line height factor, so 16 at 1.25 gives 20. A measure of zero keeps the value the snapshot
// came with.
void measure_cell(PaintSnapshot& s, FontSet& fonts) {
    fonts.ensure(s.font_family, s.font_size);
    QFontMetricsF fm(fonts.font(false, false));
    double w = fm.horizontalAdvance(QStringLiteral("M"));
    if (w > 0) s.cell_width = float(w);
    double h = fm.ascent() + fm.descent();
    if (h > 0) s.line_height = float(h) * s.line_height_factor;
}

void paint_terminal(QPainter& painter, const QRectF& bounds, PaintSnapshot& s, FontSet& fonts) {
    measure_cell(s, fonts);
    if (s.layout) {
        // This lock is released before the emulator's is taken, so the two are never held together
        // here. The layout is published even when there is no emulator to draw.
        std::lock_guard lock(s.layout->mutex);
        s.layout->layout.bounds = bounds;
        s.layout->layout.origin = QPointF(bounds.x() + s.padding[3], bounds.y() + s.padding[0]);
        s.layout->layout.cell_size = QSizeF(s.cell_width, s.line_height);
    }
    auto [cols, rows] = grid_size_for(bounds, s.padding, s.cell_width, s.line_height);
    if (!s.emulator.mutex || !s.emulator.emulator) return;
    // Held to the end of the paint, so that other threads using this mutex cannot change the grid
    // between the resize and the last row.
    std::lock_guard lock(*s.emulator.mutex);
    vt::Emulator& emu = *s.emulator.emulator;
    // Pixel-size queries (CSI 14 t / 16 t) answer with the cell size of this paint.
    emu.set_cell_pixel_size(uint32_t(std::lround(s.cell_width)), uint32_t(std::lround(s.line_height)));
    if (cols != emu.columns() || rows != emu.screen_lines()) {
        // The callback hears of the new size before the emulator takes it, and runs with the
        // emulator's mutex held.
        if (s.on_resize && *s.on_resize) (*s.on_resize)(uint16_t(cols), uint16_t(rows));
        emu.resize(cols, rows);
    }
    paint_grid(painter, bounds, s, fonts, emu);
    if (s.marked_text) paint_marked_text(painter, bounds, s, fonts, emu);
}

// Expects the caller to hold the emulator's mutex and to have measured the cell. The whole area,
// padding included, gets the default background first, which lets rows skip cells of that colour.
void paint_grid(QPainter& p, const QRectF& bounds, const PaintSnapshot& s, FontSet& fonts,
                const vt::Emulator& emu) {
    const ColorOverrides& overrides = emu.color_overrides();
    const Hsla default_fg = named_color(s.palette, overrides, vt::named::Foreground);
    const Hsla default_bg = named_color(s.palette, overrides, vt::named::Background);
    const Hsla cursor_color = named_color(s.palette, overrides, vt::named::Cursor);
    p.fillRect(bounds, to_qcolor(default_bg));

    const float x0 = float(bounds.x()) + s.padding[3], y0 = float(bounds.y()) + s.padding[0];
    const auto selection = emu.selection_range();
    const int32_t offset = int32_t(emu.display_offset());
    std::vector<RenderCell> cells;
    cells.reserve(emu.columns());
    for (uint32_t r = 0; r < emu.screen_lines(); ++r) {
        const int32_t line = int32_t(r) - offset;
        cells.clear();
        collect_row_cells(line, 0, emu.columns(), emu, s.palette, overrides, selection, cells);
        paint_row(p, s, fonts, cells, line, x0, y0 + r * s.line_height, default_bg, default_fg, cursor_color);
    }
    paint_cursor(p, s, fonts, emu, x0, y0, default_bg, cursor_color);
}

// Draws the marked text at the cursor's cell, over the grid, without putting it into the emulator.
void paint_marked_text(QPainter& p, const QRectF& bounds, const PaintSnapshot& s, FontSet& fonts,
                       const vt::Emulator& emu) {
    if (!s.marked_text || s.marked_text->isEmpty()) return;
    const ColorOverrides& overrides = emu.color_overrides();
    const Hsla fg = named_color(s.palette, overrides, vt::named::Foreground);
    const Hsla bg = named_color(s.palette, overrides, vt::named::Background);
    const vt::CursorState cur = emu.cursor();
    const float L = s.line_height;
    const float x = float(bounds.x()) + s.padding[3] + cur.point.column * s.cell_width;
    const float y = float(bounds.y()) + s.padding[0] + cur.point.line * L;
    const QFont& font = fonts.font(false, false);
    QFontMetricsF fm(font);
    const float text_width = float(fm.horizontalAdvance(*s.marked_text));
    const float W = std::max(text_width, s.cell_width);
    // The opaque fill hides the cells beneath; the tint alone would let them show through. The box
    // is at least one cell wide, while the underline follows the text's own width.
    p.fillRect(QRectF(x, y, W, L), to_qcolor(bg));
    p.fillRect(QRectF(x, y, W, L), to_qcolor(with_alpha(fg, marked_text_tint_alpha)));
    const float baseline = y + baseline_offset(fonts, L);
    p.setFont(font);
    p.setPen(to_qcolor(fg));
    p.drawText(QPointF(x, baseline), *s.marked_text);
    p.fillRect(QRectF(x, baseline + 1, text_width, 1), to_qcolor(fg));
}

}  // namespace korvid
