/*
 * Measures the font cell, copies the visible part of a terminal emulator into a frame and draws
 * that frame with QPainter. capture_for_paint does the measuring, resizing and copying, and holds
 * the emulator's lock for the copy; paint_grid draws the whole frame, paint_rows just some rows,
 * and both read the frame instead of the emulator. paint_row lays down fills, then text, then line
 * decorations, and the cursor goes on top of the finished rows. FontSet keeps the faces and the
 * memos of shaped text between paints: ensure must have set the font, and begin_paint must have
 * set the time limit, before rows are drawn.
 */
#include "terminal-view/paint/render.h"

#include "terminal-view/paint/cell_shapes.h"
#include "terminal-view/paint/pixel_grid.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korvid {

namespace {

constexpr float selection_alpha = 0.35f;
// Both match colours are translucent, so the cell's own background and a selection under the match
// still show through.
constexpr Hsla current_match_color{0.08297f, 1.0f, 0.55098f, 2.0f / 3.0f};  // #ff8c1a
constexpr Hsla other_match_color{0.12887f, 1.0f, 0.61961f, 0.4f};           // #ffd33d
constexpr float marked_text_tint_alpha = 0.22f;

Hsla with_alpha(Hsla c, float a) {
    c.a = a;
    return c;
}

Hsla named_color(const TerminalPalette& palette, const ColorOverrides& overrides, uint16_t n) {
    return resolve_color(palette, overrides, vt::ColorRef::make_named(n));
}

// Blank cells skip glyph drawing, but paint_row still gives them their underline and strikeout.
bool is_blank(char32_t ch) {
    return ch == 0 || ch == U' ';
}

// Columns [first, last] of a range that covers `line`, clipped to the grid.
std::optional<std::pair<uint32_t, uint32_t>> columns_on_line(const vt::Match& m, int32_t line,
                                                             uint32_t cols) {
    if (m.start.line > line || m.end.line < line || cols == 0) return std::nullopt;
    uint32_t first = m.start.line == line ? m.start.column : 0;
    uint32_t last = m.end.line == line ? m.end.column : cols - 1;
    last = std::min(last, cols - 1);
    // A range that starts past the right edge has nothing to show: a start column of 90 in 80
    // columns leaves first at 90 and last at 79.
    if (first > last) return std::nullopt;
    return std::make_pair(first, last);
}

// Draws glyphs in batches of one raw font and colour at fixed cell positions.
// Bold without a bold face (bold italic) is drawn twice, the second time shifted
// right by about one stroke.
class GlyphBatcher {
public:
    GlyphBatcher(QPainter& p, float embolden_shift) : p_(p), shift_(embolden_shift) {}
    // The last batch is drawn here, so the painter and the clip meant for the text must still be
    // in force when the batcher is destroyed.
    ~GlyphBatcher() { flush(); }

    void add(const QRawFont& raw, quint32 glyph, QPointF pos, const Hsla& color, bool embolden) {
        // The pending batch has to go out before its font and colour are overwritten below. The
        // empty test comes first because after a flush the stored font and colour are left over
        // from the previous batch.
        if (!glyphs_.empty() && (color != color_ || embolden != embolden_ || !(raw == raw_))) flush();
        if (glyphs_.empty()) {
            raw_ = raw;
            color_ = color;
            embolden_ = embolden;
        }
        glyphs_.push_back(glyph);
        positions_.push_back(pos);
    }

    // Positions are already absolute, so the run is drawn from the origin, and the second bold
    // pass needs no more than a shifted origin. Clearing the lists marks the batch as drawn, which
    // makes a repeated flush harmless.
    void flush() {
        if (glyphs_.empty()) return;
        QGlyphRun run;
        run.setRawFont(raw_);
        run.setGlyphIndexes(glyphs_);
        run.setPositions(positions_);
        p_.setPen(to_qcolor(color_));
        p_.drawGlyphRun(QPointF(0, 0), run);
        if (embolden_) p_.drawGlyphRun(QPointF(shift_, 0), run);
        glyphs_.clear();
        positions_.clear();
    }

private:
    QPainter& p_;
    float shift_;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
    QRawFont raw_;
    Hsla color_;
    bool embolden_ = false;
};

// The weight the face itself was designed with (its OS/2 table), which the font
// system does not change when it substitutes a lighter face for a bold request.
int face_weight(const QRawFont& raw) {
    const QByteArray os2 = raw.fontTable("OS/2");
    // The weight is a big-endian 16-bit number at byte offset 4 of the table: bytes 0x02 0xBC give
    // 700. A face with no such table, or a shorter one, falls back to the weight Qt reports.
    if (os2.size() >= 6) return (uint8_t(os2[4]) << 8) | uint8_t(os2[5]);
    return raw.weight();
}

// Centres the font's ascent plus descent in the line and returns the distance from the line's top
// to the baseline. With a line height of 20, ascent 12 and descent 4, the spare 4 is halved and
// the baseline lies at 2 + 12 = 14.
float baseline_offset(const FontSet& fonts, float line_height) {
    return (line_height - (fonts.ascent() + fonts.descent())) / 2 + fonts.ascent();
}

// Draws one cell's content: box drawing and block characters as shapes filling
// the cell, everything else as its whole grapheme cluster shaped on its own.
class CellPainter {
public:
    // The stroke is counted in device pixels, so it is divided by the pixel ratio to become the
    // bold shift in the painter's units. The painter, fonts, grid and frame are held by reference
    // and must outlive this object.
    CellPainter(QPainter& p, FontSet& fonts, const PixelGrid& grid, const GridFrame& frame)
        : p_(p),
          fonts_(fonts),
          grid_(grid),
          frame_(frame),
          stroke_(light_stroke_for(fonts.pixel_size() * grid.dpr)),
          glyphs_(p, float(stroke_) / grid.dpr) {}

    // Shapes are painted at once while glyphs wait in the batcher, so within a row the text lands
    // after the shapes. Three routes are tried in turn: cell shapes, the ready glyph of the face
    // itself, and full shaping.
    void draw(const RenderCell& rc, uint32_t col, uint32_t row, float baseline, const Hsla& color) {
        const bool wide = rc.flags & vt::flags::WIDE_CHAR;
        const uint32_t end = col + (wide ? 2 : 1);
        // A shape character with marks joined to it is treated as text, since the shapes have no
        // place for the marks.
        if (is_cell_shape_char(rc.ch) && !rc.joined) {
            shapes_.clear();
            cell_shapes(rc.ch, grid_.device_rect(col, end, row), stroke_, shapes_);
            fill_shapes(color);
            return;
        }
        const bool bold = rc.flags & vt::flags::BOLD, italic = rc.flags & vt::flags::ITALIC;
        const float x = grid_.x(col);
        if (!rc.joined) {
            // A glyph index of 0 means there is no ready glyph, and the character goes on to
            // shaping.
            if (quint32 g = fonts_.ascii_glyph(bold, italic, rc.ch)) {
                glyphs_.add(fonts_.raw(bold, italic), g, QPointF(x, baseline), color,
                            fonts_.synthetic_bold(bold, italic));
                return;
            }
        }
        const std::u32string cluster = rc.joined ? frame_.cluster(row, col) : std::u32string(1, rc.ch);
        const ShapedCell* shaped = fonts_.shape(cluster, bold, italic, wide);
        if (!shaped) return;  // shaping ran out of this paint's time: the next paint draws it
        const float box = grid_.x(end) - x;
        // Glyphs of the face itself start at the cell's left edge; shaped text is centred in its
        // box. With a box of 20 and an advance of 16 the offset is 2; text wider than the box gets
        // 0 and runs over to the right, not to both sides.
        const float dx = shaped->own_face ? 0 : grid_.snap(std::max(0.0f, (box - shaped->advance) / 2));
        for (const ShapedGlyph& g : shaped->glyphs)
            glyphs_.add(fonts_.face(g.face), g.glyph, QPointF(x + dx + g.x, baseline + g.y), color,
                        g.embolden);
    }

    void flush() { glyphs_.flush(); }

private:
    void fill_shapes(const Hsla& color) {
        // Shapes come in device pixels and the painter works in logical units: at a ratio of 2, a
        // bar 10 device pixels wide is filled 5 units wide.
        const float inv = 1.0f / grid_.dpr;
        for (const CellShape& shape : shapes_) {
            Hsla c = color;
            c.a *= shape.alpha;
            if (shape.path.isEmpty()) {
                p_.fillRect(QRectF(shape.rect.x() * inv, shape.rect.y() * inv, shape.rect.width() * inv,
                                   shape.rect.height() * inv),
                            to_qcolor(c));
                continue;
            }
            // Anti-aliasing and the scale must not leak into the glyphs and fills that follow,
            // hence the save and restore around each path.
            p_.save();
            p_.setRenderHint(QPainter::Antialiasing, true);
            p_.scale(inv, inv);
            p_.fillPath(shape.path, to_qcolor(c));
            p_.restore();
        }
    }

    QPainter& p_;
    FontSet& fonts_;
    const PixelGrid& grid_;
    const GridFrame& frame_;
    // Must stay declared before glyphs_: members are initialised in declaration order, and the
    // batcher's bold shift is computed from this value.
    int stroke_;
    GlyphBatcher glyphs_;
    std::vector<CellShape> shapes_;
};

void paint_row(QPainter& p, const PaintSnapshot& s, FontSet& fonts, const GridFrame& frame, uint32_t row,
               const PixelGrid& g, const TextClip& clip) {
    const uint32_t cols = frame.cols;
    const RenderCell* cells = frame.cells.data() + size_t(row) * cols;
    // Lines count from the top of the live screen, so scrolled-back rows are negative: with an
    // offset of 5, row 0 is line -5. Matches and links are stored in these line numbers.
    const int32_t line = int32_t(row) - frame.offset;
    const Hsla& default_bg = frame.default_bg;
    const Hsla& default_fg = frame.default_fg;
    const Hsla& cursor_color = frame.cursor_color;
    // The height is the gap between two rounded edges and can differ from row to row. With a line
    // height of 16.4, a ratio of 1 and a top of 0, the edges fall at 0, 16, 33 and 49, so the
    // heights are 16, 17 and 16.
    const float y = g.top(row), L = g.bottom(row) - y;
    // Backgrounds: runs of equal colour; the default background is already there.
    for (uint32_t c = 0; c < cols;) {
        uint32_t e = c + 1;
        while (e < cols && cells[e].bg == cells[c].bg) ++e;
        if (cells[c].bg != default_bg) p.fillRect(g.span(c, e, y, L), to_qcolor(cells[c].bg));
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
        p.fillRect(g.span(c, e, y, L), selection);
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
            // find_current is an index into the whole list, so it is compared with the distance
            // from the beginning, not from where the walk started.
            bool current = s.find_current && *s.find_current == size_t(it - ms.begin());
            // columns_on_line returns an inclusive last column while span takes an exclusive end,
            // hence the + 1.
            p.fillRect(g.span(span->first, span->second + 1, y, L),
                       to_qcolor(current ? current_match_color : other_match_color));
        }
    }
    if (s.hovered_link) {
        if (auto span = columns_on_line(*s.hovered_link, line, cols))
            p.fillRect(g.span(span->first, span->second + 1, y + L - 2, 1), to_qcolor(default_fg));
    }
    // Glyphs, then underline and strikeout.
    {
        // Snapping puts the whole row's text on one device-pixel baseline.
        const float baseline = g.snap(y + baseline_offset(fonts, L));
        // The clip scope is declared before the painter, so it is destroyed after it: the
        // painter's last batch is flushed while the row's clip still applies. The enclosing block
        // ends both before the decorations are drawn.
        const TextClip::Scope clipped(clip, row);
        CellPainter painter(p, fonts, g, frame);
        for (uint32_t c = 0; c < cols; ++c) {
            const RenderCell& rc = cells[c];
            // A spacer is the second column of a wide character, which the first column's cell has
            // already drawn across both.
            if (rc.flags & (vt::flags::WIDE_CHAR_SPACER | vt::flags::HIDDEN)) continue;
            if (!is_blank(rc.ch)) painter.draw(rc, c, row, baseline, rc.fg);
        }
    }
    // A separate pass, because the glyphs are batched: the lines come out on top of the finished
    // text. Blank cells are not skipped here, so underlined spaces keep their line.
    for (uint32_t c = 0; c < cols; ++c) {
        const RenderCell& rc = cells[c];
        if (rc.flags & (vt::flags::WIDE_CHAR_SPACER | vt::flags::HIDDEN)) continue;
        const uint32_t e = c + ((rc.flags & vt::flags::WIDE_CHAR) ? 2 : 1);
        if (rc.flags & vt::flags::ALL_UNDERLINES) p.fillRect(g.span(c, e, y + L - 2, 1), to_qcolor(rc.fg));
        if (rc.flags & vt::flags::STRIKEOUT) p.fillRect(g.span(c, e, g.snap(y + L / 2), 1), to_qcolor(rc.fg));
    }
}

void paint_cursor(QPainter& p, const PaintSnapshot& s, FontSet& fonts, const GridFrame& frame,
                  const PixelGrid& g, const TextClip& clip) {
    // cursor_shown also vouches that the cursor lies inside the frame; the cell lookup below has
    // no bounds check of its own.
    if (!frame.cursor_shown) return;
    // Without focus the cursor_visible state is ignored, so the outline drawn further down stays
    // put.
    if (!s.cursor_visible && s.focused) return;
    const vt::CursorState& cur = frame.cursor;
    const uint32_t row = uint32_t(cur.point.line), col = cur.point.column;
    const RenderCell& cell = frame.cells[size_t(row) * frame.cols + col];
    const Hsla& default_bg = frame.default_bg;
    const Hsla& cursor_color = frame.cursor_color;
    const bool wide = cell.flags & vt::flags::WIDE_CHAR;
    const float x = g.x(col), y = g.top(row);
    const float D = g.x(col + (wide ? 2 : 1)) - x, L = g.bottom(row) - y;
    const QColor color = to_qcolor(cursor_color);
    // An unfocused terminal gets the hollow outline whatever shape the cursor has.
    if (s.focused && cur.style.shape != vt::CursorShape::HollowBlock) {
        switch (cur.style.shape) {
            case vt::CursorShape::Block:
                p.fillRect(QRectF(x, y, D, L), color);
                // The opaque block has just covered the character, so it is drawn again in the
                // default background colour to stand out against the block.
                if (!is_blank(cell.ch) && !(cell.flags & vt::flags::HIDDEN)) {
                    const TextClip::Scope clipped(clip, row);
                    CellPainter painter(p, fonts, g, frame);
                    painter.draw(cell, col, row, g.snap(y + baseline_offset(fonts, L)), default_bg);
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
    p.fillRect(QRectF(x, y, D, 1), color);
    p.fillRect(QRectF(x, y + L - 1, D, 1), color);
    p.fillRect(QRectF(x, y, 1, L), color);
    p.fillRect(QRectF(x + D - 1, y, 1, L), color);
}

}  // namespace

// Rebuilds the faces and metrics when the family or size changes. The memos are emptied with them
// because they hold glyph indexes, advances and face ids that mean nothing for the new faces.
void FontSet::ensure(const QString& family, float pixel_size) {
    if (family == family_ && pixel_size == size_) return;
    family_ = family;
    size_ = std::max(1.0f, pixel_size);
    shaped_.clear();
    shaped_before_.clear();
    single_.clear();
    advances_.clear();
    sized_.clear();
    sized_by_face_.clear();
    faces_.clear();
    // Bit 0 of the face index is bold and bit 1 italic: 0 regular, 1 bold, 2 italic, 3 bold
    // italic.
    for (int i = 0; i < 4; ++i) {
        QFont f(family);
        // QFont rounds to whole pixels (a 13.5 px request paints at 14): it serves
        // font matching and fallback shaping, and the raw fonts that draw take
        // the exact size.
        f.setPixelSize(std::max(1, int(std::lround(size_))));
        f.setWeight((i & 1) ? QFont::Bold : QFont::Normal);
        f.setItalic(i & 2);
        f.setStyleHint(QFont::Monospace);
        f.setKerning(false);
        fonts_[i] = f;
        raws_[i] = QRawFont::fromFont(f);
        if (raws_[i].isValid() && raws_[i].pixelSize() != qreal(size_)) raws_[i].setPixelSize(size_);
        // The font system may hand the italic face for bold italic: embolden it then.
        synthetic_bold_[i] = (i & 1) && raws_[i].isValid() && face_weight(raws_[i]) < QFont::DemiBold;
        // Control characters keep 0, the same value own_glyph returns for a character the face
        // lacks, so one test covers both.
        for (char32_t ch = 0; ch < 128; ++ch) ascii_[i][ch] = ch >= 32 ? own_glyph(i, ch) : 0;
    }
    advance_ = ascent_ = descent_ = 0;
    const QRawFont& regular = raws_[0];
    if (regular.isValid()) {
        ascent_ = float(regular.ascent());
        descent_ = float(regular.descent());
        // The regular face's M sets the cell width for all four faces, which keeps bold and italic
        // text on the same columns.
        if (quint32 m = ascii_[0]['M']) {
            const QList<QPointF> advances = regular.advancesForGlyphIndexes(QList<quint32>{m});
            if (!advances.isEmpty()) advance_ = float(advances.front().x());
        }
    }
    // If the raw font gives no usable width or height, all three metrics are taken from
    // QFontMetricsF together, so they stay consistent with one another.
    if (advance_ <= 0 || ascent_ + descent_ <= 0) {
        QFontMetricsF fm(fonts_[0]);
        advance_ = float(fm.horizontalAdvance(QStringLiteral("M")));
        ascent_ = float(fm.ascent());
        descent_ = float(fm.descent());
    }
    // Collects how far the printable ASCII glyphs of the four faces reach above and below the
    // baseline, for ascii_fits.
    ascii_top_ = ascii_bottom_ = 0;
    for (int i = 0; i < 4; ++i) {
        if (!raws_[i].isValid()) {
            // An infinite reach makes ascii_fits false for any line height, since nothing is known
            // about the glyphs of a face that failed to load.
            ascii_top_ = ascii_bottom_ = std::numeric_limits<float>::infinity();
            break;
        }
        for (char32_t ch = 33; ch < 127; ++ch) {
            if (!ascii_[i][ch]) continue;
            const QRectF box = raws_[i].boundingRect(ascii_[i][ch]);
            // Glyph boxes have y pointing down from the baseline: a top of -11 and a bottom of 3
            // mean 11 above and 3 below.
            ascii_top_ = std::max(ascii_top_, float(-box.top()));
            ascii_bottom_ = std::max(ascii_bottom_, float(box.bottom()));
        }
    }
}

// Asks whether ASCII text stays within its row with one unit to spare on both sides. With a line
// height of 20 and the baseline at 14, glyphs may reach 13 above it and 5 below.
bool FontSet::ascii_fits(float line_height) const {
    const float above = baseline_offset(*this, line_height);
    return ascii_top_ + 1 <= above && ascii_bottom_ + 1 <= line_height - above;
}

quint32 FontSet::own_glyph(int face, char32_t ch) const {
    const QRawFont& raw = raws_[face];
    if (!raw.isValid()) return 0;
    char16_t units[2] = {0, 0};
    int count = 1;
    if (ch >= 0x10000) {
        // Qt takes UTF-16, so characters past U+FFFF are split into a surrogate pair: U+1F600
        // becomes 0xD83D 0xDE00.
        units[0] = char16_t(0xD800 + ((ch - 0x10000) >> 10));
        units[1] = char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF));
        count = 2;
    } else {
        units[0] = char16_t(ch);
    }
    QChar qc[2] = {QChar(units[0]), QChar(units[1])};
    quint32 g[2] = {0, 0};
    int n = 2;
    // n goes in as the room in g and comes back as the number of glyphs. Anything but exactly one
    // glyph counts as missing, which sends the character to full shaping.
    if (!raw.glyphIndexesForChars(qc, count, g, &n) || n != 1) return 0;
    return g[0];
}

QRawFont FontSet::sized(const QRawFont& raw) {
    // A face without a size is the font system's box for characters no font has:
    // it cannot be scaled, and asking it for its name crashes.
    if (!raw.isValid() || raw.pixelSize() <= 0 || raw.pixelSize() == qreal(size_)) return raw;
    // Looking for the same raw font first saves building the name key for a face that was seen
    // before.
    for (const auto& [shaped, exact] : sized_by_face_)
        if (shaped == raw) return exact;
    // One scaled copy per face, so glyphs of the same fallback font share its
    // glyph cache and draw in one batch.
    const QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName() + QLatin1Char('\n') +
                        QString::number(raw.weight()) + QLatin1Char('\n') + QString::number(int(raw.style()));
    // Raw fonts that differ as objects but share name, style and weight end up with one scaled
    // copy. An existing entry is left as it is; the size is set just on a newly inserted one.
    auto [it, inserted] = sized_.try_emplace(key, raw);
    if (inserted) it->second.setPixelSize(size_);
    sized_by_face_.emplace_back(raw, it->second);
    return it->second;
}

// Resets the shaping budget for one paint; no deadline means no limit.
void FontSet::begin_paint(std::optional<std::chrono::steady_clock::time_point> shaping_deadline) {
    deadline_ = shaping_deadline;
    deferred_ = false;
    shaped_this_paint_ = 0;
    // Two generations: what a screen shows again is moved to the current one, so
    // a busy screen never reshapes what it still shows, and what scrolled away
    // goes with the older generation.
    if (shaped_.size() > shaped_generation) {
        // The previous older generation is dropped by this assignment. The clear afterwards is
        // needed because a moved-from container is left in an unspecified state.
        shaped_before_ = std::move(shaped_);
        shaped_.clear();
    }
    // The memos are trimmed between paints, not while shaping, so a result that shape has just
    // handed out is not cleared in the middle of a paint.
    if (single_.size() > single_limit) single_.clear();
    if (advances_.size() > advance_limit) advances_.clear();
}

float FontSet::sized_advance(uint16_t face, const QRawFont& raw, quint32 glyph) {
    // The face id fills the high half and the glyph the low half: face 2, glyph 5 gives
    // 0x200000005. Ids are reassigned when ensure empties faces_, which is why it empties this
    // memo too.
    const uint64_t key = (uint64_t(face) << 32) | glyph;
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{glyph});
    const float advance = advances.isEmpty() ? 0 : float(advances.front().x());
    advances_.emplace(key, advance);
    return advance;
}

// Whether this paint may shape one more text never shaped before (and counts it).
bool FontSet::take_new_shape() {
    // Once one text has been put off, the rest of the paint's new texts are refused without
    // reading the clock again.
    if (deferred_) return false;
    // The first min_shaped_per_paint texts are allowed even past the deadline, so repeated paints
    // always get further and the screen is completed in the end.
    if (deadline_ && shaped_this_paint_ >= min_shaped_per_paint &&
        std::chrono::steady_clock::now() >= *deadline_) {
        deferred_ = true;
        return false;
    }
    ++shaped_this_paint_;
    return true;
}

// Returns a pointer into the memo, owned by this object, or null when the text is new and this
// paint may shape no more. Memo hits cost nothing from the budget.
const ShapedCell* FontSet::shape(std::u32string_view text, bool bold, bool italic, bool wide) {
    const int face = index(bold, italic);
    if (text.size() == 1) {
        // One character: the lasting memo (the key packs the character, the face and the width).
        const uint32_t key = (uint32_t(text.front()) << 3) | uint32_t(face * 2 + (wide ? 1 : 0));
        if (auto it = single_.find(key); it != single_.end()) return &it->second;
        if (!take_new_shape()) return nullptr;
        // The entry is created after take_new_shape has agreed. Created earlier, a refused text
        // would leave an empty entry that the next paint would find and draw as nothing.
        ShapedCell& cell = single_[key];
        shape_into(cell, text, face, wide);
        return &cell;
    }
    std::u32string key(text);
    key.push_back(char32_t(0x110000 + face * 2 + (wide ? 1 : 0)));  // beyond Unicode: the style
    if (auto it = shaped_.find(key); it != shaped_.end()) return &it->second;
    // Moves the entry into the current generation without copying it. The lookup just above
    // missed, so the insertion cannot meet a duplicate.
    if (auto node = shaped_before_.extract(key)) return &shaped_.insert(std::move(node)).position->second;
    if (!take_new_shape()) return nullptr;
    ShapedCell& cell = shaped_.try_emplace(std::move(key)).first->second;
    shape_into(cell, text, face, wide);
    return &cell;
}

void FontSet::shape_into(ShapedCell& cell, std::u32string_view text, int face, bool wide) {
    // A narrow character that the face has itself needs no layout. Wide ones take the long way
    // even when the face has them, so that draw centres them in their two columns.
    if (text.size() == 1 && !wide) {
        if (quint32 g = own_glyph(face, text.front())) {
            cell.glyphs.push_back(ShapedGlyph{g, face_id(raws_[face]), synthetic_bold_[face], 0, 0});
            cell.advance = advance_;
            cell.own_face = true;
            return;
        }
    }
    // Shaped as one text with the font system's fallback: marks and joiners stay
    // with their base, and nothing joins across cells.
    QTextLayout layout(QString::fromUcs4(text.data(), qsizetype(text.size())), fonts_[face]);
    QTextOption option;
    // Without wrapping the whole text lands on one line, so a single createLine call is enough.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // The cell stays without glyphs and is remembered like that, so the text draws as nothing and
    // is not tried again on the next paint.
    if (!line.isValid()) return;
    // Layout positions count from the top of the layout; subtracting this makes each glyph's y
    // relative to the baseline that draw adds back.
    const qreal baseline = line.y() + line.ascent();
    // Marks that the base's font lacks come from another font, which cannot
    // attach them: the font system leaves them after the base. Centre each such
    // zero-advance glyph over the base instead.
    float base_centre = -1;
    qreal advance_sum = 0;
    bool first_run = true;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QList<QPointF> positions = run.positions();
        const QList<quint32> glyphs = run.glyphIndexes();
        // Shaped at the whole-pixel size of the QFont: drawn at the exact size.
        const QRawFont raw = sized(run.rawFont());
        // Positions shrink or grow with the glyphs: laid out at 14 and drawn at 13.5, an x of 7
        // becomes 6.75. A run whose font has no size keeps its positions.
        const qreal scale = run.rawFont().pixelSize() > 0 ? raw.pixelSize() / run.rawFont().pixelSize() : 1;
        const uint16_t id = face_id(raw);
        const bool embolden = (face & 1) && (face & 2) && face_weight(raw) < QFont::DemiBold;
        for (qsizetype i = 0; i < positions.size() && i < glyphs.size(); ++i) {
            QPointF pos(positions[i].x() * scale, (positions[i].y() - baseline) * scale);
            const qreal advance = sized_advance(id, raw, glyphs[i]);
            advance_sum += advance;
            // The first glyph is taken as the base, and a negative centre means none has been seen
            // yet. A base at 0 with an advance of 8 has its centre at 4.
            if (base_centre < 0) {
                base_centre = float(pos.x() + advance / 2);
            } else if (!first_run && advance == 0) {
                // The mark's box is centred, not its origin: with the base centre at 4 and a box
                // from 1 to 5, the mark moves to x = 1. Marks in the first run keep the place the
                // shaper gave them.
                const QRectF box = raw.boundingRect(glyphs[i]);
                pos.setX(base_centre - (box.left() + box.width() / 2));
            }
            cell.glyphs.push_back(ShapedGlyph{glyphs[i], id, embolden, float(pos.x()), float(pos.y())});
        }
        first_run = false;
    }
    cell.advance = float(advance_sum);
}

// The id is the face's index in faces_, so it stays valid until ensure empties the list. Equal
// faces share an id.
uint16_t FontSet::face_id(const QRawFont& raw) {
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i] == raw) return uint16_t(i);
    faces_.push_back(raw);
    return uint16_t(faces_.size() - 1);
}

// Padding is ordered top, right, bottom, left. A width of 810 with 5 on both sides and cells 8
// wide holds 100 columns; a partly fitting column is dropped.
std::pair<uint32_t, uint32_t> grid_size_for(const QRectF& bounds, const std::array<float, 4>& padding,
                                            float cell_width, float line_height) {
    auto fit = [](double space, float cell) -> uint32_t {
        if (cell <= 0) return 1;
        double q = space / cell;
        // The cap is applied before the conversion, as on_resize takes 16-bit sizes and a huge
        // quotient must not overflow. Negative space counts as 0, and the result is raised to at
        // least 1.
        uint32_t n = q > 0 ? static_cast<uint32_t>(std::min(q, 65535.0)) : 0;
        return std::max<uint32_t>(n, 1);
    };
    return {fit(bounds.width() - padding[3] - padding[1], cell_width),
            fit(bounds.height() - padding[0] - padding[2], line_height)};
}

// Must run before the layout or the grid size is computed. Where the font gives no positive
// measure, the snapshot keeps the cell size it came with.
void measure_cell(PaintSnapshot& s, FontSet& fonts) {
    fonts.ensure(s.font_family, s.font_size);
    if (fonts.cell_advance() > 0) s.cell_width = fonts.cell_advance();
    const float h = fonts.ascent() + fonts.descent();
    if (h > 0) s.line_height = h * s.line_height_factor;
}

// Binary search over cell indexes, which works because capture_frame appends the clusters in
// rising order. A cell without a cluster yields its own character, and an index past the cells
// yields a space.
std::u32string GridFrame::cluster(uint32_t row, uint32_t col) const {
    const uint32_t index = row * cols + col;
    auto it = std::lower_bound(clusters.begin(), clusters.end(), index,
                               [](const auto& c, uint32_t i) { return c.first < i; });
    if (it != clusters.end() && it->first == index) return it->second;
    return std::u32string(1, index < cells.size() ? cells[index].ch : U' ');
}

// Reads the emulator throughout, so the caller must hold its lock. The frame's buffers are cleared
// instead of replaced, which keeps their memory for the next paint.
void capture_frame(const vt::Emulator& emu, const TerminalPalette& palette, GridFrame& frame) {
    const ColorOverrides& overrides = emu.color_overrides();
    frame.cols = emu.columns();
    frame.rows = emu.screen_lines();
    frame.offset = int32_t(emu.display_offset());
    frame.default_fg = named_color(palette, overrides, vt::named::Foreground);
    frame.default_bg = named_color(palette, overrides, vt::named::Background);
    frame.cursor_color = named_color(palette, overrides, vt::named::Cursor);
    frame.cells.clear();
    frame.cells.reserve(size_t(frame.cols) * frame.rows);
    frame.clusters.clear();
    frame.reaches_out.assign(frame.rows, 0);
    const auto selection = emu.selection_range();
    for (uint32_t r = 0; r < frame.rows; ++r) {
        const int32_t line = int32_t(r) - frame.offset;
        const size_t first = frame.cells.size();
        collect_row_cells(line, 0, frame.cols, emu, palette, overrides, selection, frame.cells);
        // A row shorter than the grid is padded with blank cells of the default colours.
        RenderCell blank;
        blank.fg = frame.default_fg;
        blank.bg = frame.default_bg;
        // Brings the row to exactly cols cells, since cells are looked up as row * cols + col and
        // a short row would shift those below it.
        frame.cells.resize(first + frame.cols, blank);
        bool reaches = false;
        for (uint32_t c = 0; c < frame.cols; ++c) {
            const RenderCell& cell = frame.cells[first + c];
            if (cell.joined) {
                // The cluster's text is copied now because the emulator is no longer locked when
                // the frame is drawn.
                frame.clusters.emplace_back(uint32_t(first + c), emu.grapheme(vt::Point{line, c}));
                reaches = true;
            } else if (cell.ch >= 128) {
                // Marks rows whose text may leave its cells. Shape characters fill the cell
                // exactly and do not count; plain ASCII is judged for the whole font by
                // ascii_fits.
                reaches = reaches || !is_cell_shape_char(cell.ch);
            }
        }
        frame.reaches_out[r] = reaches;
    }
    frame.cursor = emu.cursor();
    // Scrolled back, the cursor is not shown. The bounds tests are what paint_cursor relies on
    // when it indexes the cells.
    frame.cursor_shown = frame.offset == 0 && (emu.mode() & vt::mode::SHOW_CURSOR) &&
                         frame.cursor.point.line >= 0 && frame.cursor.point.line < int32_t(frame.rows) &&
                         frame.cursor.point.column < frame.cols &&
                         frame.cursor.style.shape != vt::CursorShape::Hidden;
}

void capture_for_paint(const QRectF& bounds, PaintSnapshot& s, FontSet& fonts, GridFrame& frame) {
    measure_cell(s, fonts);
    if (s.layout) {
        // This lock is released before the emulator's is taken, so the two are not held together
        // here.
        std::lock_guard lock(s.layout->mutex);
        s.layout->layout.bounds = bounds;
        s.layout->layout.origin = QPointF(bounds.x() + s.padding[3], bounds.y() + s.padding[0]);
        s.layout->layout.cell_size = QSizeF(s.cell_width, s.line_height);
    }
    auto [cols, rows] = grid_size_for(bounds, s.padding, s.cell_width, s.line_height);
    if (!s.emulator.mutex || !s.emulator.emulator) {
        // Empties the frame, which the caller may be reusing, so that nothing from an earlier
        // paint remains in it.
        frame = GridFrame{};
        return;
    }
    {
        // The emulator is locked only while the frame is copied out of it: the output
        // thread goes on parsing while this frame is drawn.
        std::lock_guard lock(*s.emulator.mutex);
        vt::Emulator& emu = *s.emulator.emulator;
        // Pixel-size queries (CSI 14 t / 16 t) answer with the cell size of this paint.
        emu.set_cell_pixel_size(uint32_t(std::lround(s.cell_width)), uint32_t(std::lround(s.line_height)));
        // The resize comes before the copy, so the frame already has the new size. The callback is
        // told first and runs with the emulator locked.
        if (cols != emu.columns() || rows != emu.screen_lines()) {
            if (s.on_resize && *s.on_resize) (*s.on_resize)(uint16_t(cols), uint16_t(rows));
            emu.resize(cols, rows);
        }
        capture_frame(emu, s.palette, frame);
    }
    frame.ascii_fits = fonts.ascii_fits(s.line_height);
}

void paint_terminal(QPainter& painter, const QRectF& bounds, PaintSnapshot& s, FontSet& fonts) {
    // Kept from paint to paint so its buffers are reused; capture_for_paint rewrites the contents
    // before they are read.
    thread_local GridFrame frame;
    capture_for_paint(bounds, s, fonts, frame);
    if (!s.emulator.mutex || !s.emulator.emulator) return;
    paint_grid(painter, bounds, s, fonts, frame);
    if (s.marked_text) paint_marked_text(painter, bounds, s, fonts, frame);
}

// Repaints just the given rows from a frame captured earlier. All runs share one shaping deadline,
// as begin_paint is called once before them.
void paint_rows(QPainter& p, const QRectF& bounds, const PaintSnapshot& s, FontSet& fonts,
                const GridFrame& frame, const RowSet& rows) {
    const PixelGrid grid = frame_grid(device_ratio(p), bounds, s, frame);
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (s.shaping_budget) deadline = std::chrono::steady_clock::now() + *s.shaping_budget;
    fonts.begin_paint(deadline);
    const QColor background = to_qcolor(frame.default_bg);
    TextClip clip(p, bounds, grid, frame);
    // Keeps the clip set for the runs from outliving this call; the matching restore comes after
    // the last run.
    p.save();
    for_each_row_run(rows, frame.rows, [&](uint32_t first, uint32_t last) {
        const QRectF area = band(bounds, grid, frame, first, last);
        // The band is set before anything is painted, because paint_row draws a neighbouring row's
        // translucent fills along with its text, and outside the band they would be blended a
        // second time.
        clip.confine(area);
        p.fillRect(area, background);
        // In row order, as the whole paint draws them: the band's rows, and the rows
        // around it whose text reaches into it.
        const uint32_t from = rows_within_reach(frame, first).first;
        const uint32_t to = rows_within_reach(frame, last).second;
        for (uint32_t r = from; r <= to; ++r)
            if ((r >= first && r <= last) || reaches_out(frame, r))
                paint_row(p, s, fonts, frame, r, grid, clip);
        // The fill and the rows may have covered the cursor, so it is drawn again after them for
        // each run.
        paint_cursor(p, s, fonts, frame, grid, clip);
    });
    p.restore();
}

void paint_grid(QPainter& p, const QRectF& bounds, const PaintSnapshot& s, FontSet& fonts,
                const GridFrame& frame) {
    // Covers the full bounds, padding included; paint_row then skips cells with the default
    // background.
    p.fillRect(bounds, to_qcolor(frame.default_bg));
    const PixelGrid grid = frame_grid(device_ratio(p), bounds, s, frame);
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (s.shaping_budget) deadline = std::chrono::steady_clock::now() + *s.shaping_budget;
    fonts.begin_paint(deadline);
    const TextClip clip(p, bounds, grid, frame);
    for (uint32_t r = 0; r < frame.rows; ++r) paint_row(p, s, fonts, frame, r, grid, clip);
    paint_cursor(p, s, fonts, frame, grid, clip);
}

// Draws the marked text over the grid, starting at the cursor's cell. It is called after
// paint_grid, which would otherwise paint over it.
void paint_marked_text(QPainter& p, const QRectF& bounds, const PaintSnapshot& s, FontSet& fonts,
                       const GridFrame& frame) {
    if (!s.marked_text || s.marked_text->isEmpty()) return;
    const Hsla& fg = frame.default_fg;
    const Hsla& bg = frame.default_bg;
    const vt::CursorState& cur = frame.cursor;
    const float L = s.line_height;
    const float x = float(bounds.x()) + s.padding[3] + cur.point.column * s.cell_width;
    const float y = float(bounds.y()) + s.padding[0] + cur.point.line * L;
    const QFont& font = fonts.font(false, false);
    QFontMetricsF fm(font);
    const float text_width = float(fm.horizontalAdvance(*s.marked_text));
    // At least one cell is covered, so the character under the cursor does not show beside a
    // narrow text.
    const float W = std::max(text_width, s.cell_width);
    // The opaque fill comes first: the tint alone is translucent and would leave the grid's
    // characters visible behind the marked text.
    p.fillRect(QRectF(x, y, W, L), to_qcolor(bg));
    p.fillRect(QRectF(x, y, W, L), to_qcolor(with_alpha(fg, marked_text_tint_alpha)));
    const float baseline = y + baseline_offset(fonts, L);
    p.setFont(font);
    p.setPen(to_qcolor(fg));
    p.drawText(QPointF(x, baseline), *s.marked_text);
    // The underline follows the text's own width, which can be less than the filled box.
    p.fillRect(QRectF(x, baseline + 1, text_width, 1), to_qcolor(fg));
}

}  // namespace korvid
