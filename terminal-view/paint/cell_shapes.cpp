/*
 * Turns box-drawing, block and powerline characters into rectangles and paths that fill their cell
 * exactly, so that neighbouring cells join without seams. The entry point sets up the cell's
 * geometry, picks a drawing routine by code point and lets it append shapes to the caller's list.
 * Straight lines and blocks are made of whole-pixel rectangles; arcs, diagonals and outlined
 * arrows are stroked paths clipped to the cell. The routines take their line positions from one
 * shared geometry type, which is what makes lines of different characters meet.
 */
#include "terminal-view/paint/cell_shapes.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

namespace korvid {

namespace {

// Line kinds of one arm of a box-drawing character.
enum Arm : uint8_t { NONE = 0, LIGHT = 1, HEAVY = 2, DOUBLE = 3 };

// Arms (up, right, down, left) of U+2500..U+257F, one digit each; "" marks the
// characters drawn by their own rules (dashes, arcs, diagonals).
constexpr std::array<const char*, 128> box_arms = {
    "0101", "0202", "1010", "2020", "",     "",     "",     "",      // 2500
    "",     "",     "",     "",     "0110", "0210", "0120", "0220",  // 2508
    "0011", "0012", "0021", "0022", "1100", "1200", "2100", "2200",  // 2510
    "1001", "1002", "2001", "2002", "1110", "1210", "2110", "1120",  // 2518
    "2120", "2210", "1220", "2220", "1011", "1012", "2011", "1021",  // 2520
    "2021", "2012", "1022", "2022", "0111", "0112", "0211", "0212",  // 2528
    "0121", "0122", "0221", "0222", "1101", "1102", "1201", "1202",  // 2530
    "2101", "2102", "2201", "2202", "1111", "1112", "1211", "1212",  // 2538
    "2111", "1121", "2121", "2112", "2211", "1122", "1221", "2212",  // 2540
    "1222", "2122", "2221", "2222", "",     "",     "",     "",      // 2548
    "0303", "3030", "0310", "0130", "0330", "0013", "0031", "0033",  // 2550
    "1300", "3100", "3300", "1003", "3001", "3003", "1310", "3130",  // 2558
    "3330", "1013", "3031", "3033", "0313", "0131", "0333", "1303",  // 2560
    "3101", "3303", "1313", "3131", "3333", "",     "",     "",      // 2568
    "",     "",     "",     "",     "0001", "1000", "0100", "0010",  // 2570
    "0002", "2000", "0200", "0020", "0201", "1020", "0102", "2010",  // 2578
};

// Geometry of one cell in whole pixels: left, top, width, height and the thickness of a light
// line. r() and b() are exclusive edges, one past the last pixel, unlike QRect::right() and
// bottom().
struct Box {
    int l, t, w, h, s;
    int r() const { return l + w; }
    int b() const { return t + h; }
    // A double arm reports s, the thickness of one of its two lines; a missing arm has no
    // thickness.
    int width_of(int arm) const { return arm == HEAVY ? 2 * s : arm == NONE ? 0 : s; }
    int cx(int k) const { return l + (w - k) / 2; }  // left edge of a vertical line k wide
    int cy(int k) const { return t + (h - k) / 2; }  // top edge of a horizontal line k high
    // A double line takes 3 * s: line, gap, line. With w = 10 and s = 1 the lines are at offsets 3
    // and 5, and a single light line at 4 falls into the gap.
    int xa() const { return l + (w - 3 * s) / 2; }   // the two lines of a double vertical
    int xb() const { return xa() + 2 * s; }
    int ya() const { return t + (h - 3 * s) / 2; }  // the two lines of a double horizontal
    int yb() const { return ya() + 2 * s; }
};

// x1 and y1 are exclusive. Empty or reversed ranges are dropped, so callers may pass pieces that
// shrink to nothing.
void add_rect(std::vector<CellShape>& out, int x0, int y0, int x1, int y1, float alpha = 1) {
    if (x1 <= x0 || y1 <= y0) return;
    CellShape shape;
    shape.rect = QRectF(x0, y0, x1 - x0, y1 - y0);
    shape.alpha = alpha;
    out.push_back(std::move(shape));
}

void add_path(std::vector<CellShape>& out, const QPainterPath& path) {
    CellShape shape;
    shape.path = path;
    out.push_back(std::move(shape));
}

// A horizontal arm from x0 to x1 (exclusive), in the arm's own line kind.
void horizontal(std::vector<CellShape>& out, const Box& b, int arm, int x0, int x1, int x0b, int x1b) {
    if (arm == DOUBLE) {
        add_rect(out, x0, b.ya(), x1, b.ya() + b.s);
        // x0b and x1b belong to the lower line alone; at a corner it has to be shorter or longer
        // than the upper one. A single line ignores them.
        add_rect(out, x0b, b.yb(), x1b, b.yb() + b.s);
    } else {
        const int k = b.width_of(arm);
        add_rect(out, x0, b.cy(k), x1, b.cy(k) + k);
    }
}

// The same for a vertical arm: y0 and y1 bound the left line, or the single one, and y0b and y1b
// the right line of a double arm.
void vertical(std::vector<CellShape>& out, const Box& b, int arm, int y0, int y1, int y0b, int y1b) {
    if (arm == DOUBLE) {
        add_rect(out, b.xa(), y0, b.xa() + b.s, y1);
        add_rect(out, b.xb(), y0b, b.xb() + b.s, y1b);
    } else {
        const int k = b.width_of(arm);
        add_rect(out, b.cx(k), y0, b.cx(k) + k, y1);
    }
}

// Lines, corners, tees and crosses from their four arms. Each arm runs from its
// edge of the cell to the perpendicular lines it meets, so arms join without
// gaps, and double lines form proper inner and outer corners.
void arms(std::vector<CellShape>& out, const Box& b, int up, int right, int down, int left) {
    const int s = b.s;
    const bool v_double = up == DOUBLE || down == DOUBLE;
    const bool h_double = left == DOUBLE || right == DOUBLE;
    // When two opposite arms differ in weight, the heavier one sets how far a crossing arm must
    // reach to cover the whole junction.
    const int sv = std::max(b.width_of(up), b.width_of(down));
    const int sh = std::max(b.width_of(left), b.width_of(right));

    // Where a horizontal arm's line starts (right arm) or ends (left arm) when it
    // meets the vertical arms. `upper` picks the upper line of a double arm.
    auto right_start = [&](int arm, bool upper) {
        if (v_double) {
            if (arm == DOUBLE) {
                // `near` is the vertical arm on this line's own side, `far` the one across. For
                // U+2554 (right and down double) with w = 10 and s = 1, the upper line has no arm
                // above it and starts at offset 3, forming the outer corner; the lower line meets
                // the down arm and starts at 5, forming the inner one.
                const int near = upper ? up : down, far = upper ? down : up;
                if (near == DOUBLE) return b.xb();
                if (far == DOUBLE) return b.xa();
                return b.xa();
            }
            // A single arm stops at the nearer line when the double vertical passes through, as in
            // U+255F. At a corner such as U+2553 it goes on to the farther line, since it has to
            // cap both.
            return (up == DOUBLE && down == DOUBLE) ? b.xb() : b.xa();
        }
        // Starting at the left edge of the vertical line, not its right edge, fills the corner
        // pixels.
        if (sv > 0) return b.cx(sv);
        // With no vertical arm the two halves overlap around the centre, so a plain horizontal
        // line has no hole and a half line ends just past the middle.
        return arm == DOUBLE ? b.xa() : b.cx(b.width_of(arm));
    };
    // Mirror image of right_start. The result is an exclusive end, hence the added line thickness.
    auto left_end = [&](int arm, bool upper) {
        if (v_double) {
            if (arm == DOUBLE) {
                const int near = upper ? up : down, far = upper ? down : up;
                if (near == DOUBLE) return b.xa() + s;
                if (far == DOUBLE) return b.xb() + s;
                return b.xb() + s;
            }
            return (up == DOUBLE && down == DOUBLE) ? b.xa() + s : b.xb() + s;
        }
        if (sv > 0) return b.cx(sv) + sv;
        return arm == DOUBLE ? b.xb() + s : b.cx(b.width_of(arm)) + b.width_of(arm);
    };
    // right_start turned by a quarter: `leftmost` picks the left line of a double arm, and the
    // horizontal arms decide where it starts.
    auto down_start = [&](int arm, bool leftmost) {
        if (h_double) {
            if (arm == DOUBLE) {
                const int near = leftmost ? left : right, far = leftmost ? right : left;
                if (near == DOUBLE) return b.yb();
                if (far == DOUBLE) return b.ya();
                return b.ya();
            }
            return (left == DOUBLE && right == DOUBLE) ? b.yb() : b.ya();
        }
        if (sh > 0) return b.cy(sh);
        return arm == DOUBLE ? b.ya() : b.cy(b.width_of(arm));
    };
    // Mirror image of down_start, again returning an exclusive end.
    auto up_end = [&](int arm, bool leftmost) {
        if (h_double) {
            if (arm == DOUBLE) {
                const int near = leftmost ? left : right, far = leftmost ? right : left;
                if (near == DOUBLE) return b.ya() + s;
                if (far == DOUBLE) return b.yb() + s;
                return b.yb() + s;
            }
            return (left == DOUBLE && right == DOUBLE) ? b.ya() + s : b.yb() + s;
        }
        if (sh > 0) return b.cy(sh) + sh;
        return arm == DOUBLE ? b.yb() + s : b.cy(b.width_of(arm)) + b.width_of(arm);
    };

    // An absent arm is 0 and draws nothing. The first range is for the upper or left line, the
    // second for the other line of a double arm.
    if (left) horizontal(out, b, left, b.l, left_end(left, true), b.l, left_end(left, false));
    if (right) horizontal(out, b, right, right_start(right, true), b.r(), right_start(right, false), b.r());
    if (up) vertical(out, b, up, b.t, up_end(up, true), b.t, up_end(up, false));
    if (down) vertical(out, b, down, down_start(down, true), b.b(), down_start(down, false), b.b());
    // A single line crossing a double one runs on between the two lines.
    if (h_double && !v_double && up && down) add_rect(out, b.cx(sv), b.ya() + s, b.cx(sv) + sv, b.yb());
    // The same bridge for a single horizontal line. In U+256B with w = 10 and s = 1 the left arm
    // ends at offset 4 and the right one starts at 5, so this fills the pixel between them.
    if (v_double && !h_double && left && right) add_rect(out, b.xa() + s, b.cy(sh), b.xb(), b.cy(sh) + sh);
}

// Dashed lines: `count` dashes per cell, each followed by its gap, so a run of
// cells continues the rhythm.
void dashes(std::vector<CellShape>& out, const Box& b, int count, bool heavy, bool is_vertical) {
    const int k = heavy ? 2 * b.s : b.s;
    const int length = is_vertical ? b.h : b.w;
    // A third of each period is gap, but at least one pixel, or the dashes would merge into a
    // solid line.
    const int gap = std::max(1, int(std::lround(double(length) / count / 3)));
    for (int i = 0; i < count; ++i) {
        // Positions are rounded from the full length, so errors do not add up. A width of 10 with
        // 3 dashes and a gap of 1 gives 0 to 2, 3 to 6 and 7 to 9, with the ends exclusive. In
        // cells too small for this, a dash keeps at least one pixel.
        const int a = int(std::lround(double(length) * i / count));
        const int e = int(std::lround(double(length) * (i + 1) / count)) - gap;
        if (is_vertical)
            add_rect(out, b.cx(k), b.t + a, b.cx(k) + k, b.t + std::max(a + 1, e));
        else
            add_rect(out, b.l + a, b.cy(k), b.l + std::max(a + 1, e), b.cy(k) + k);
    }
}

// Gives a centre line the light thickness and cuts off what leaves the cell, such as mitred tips
// and overlong ends, so that nothing is painted into a neighbour.
QPainterPath stroked(const QPainterPath& line, const Box& b) {
    QPainterPathStroker stroker;
    stroker.setWidth(b.s);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    QPainterPath cell;
    cell.addRect(QRectF(b.l, b.t, b.w, b.h));
    return stroker.createStroke(line).intersected(cell);
}

// A rounded corner: a quarter circle joining the vertical arm (towards dy) and
// the horizontal arm (towards dx), straight to the cell's edges.
void arc(std::vector<CellShape>& out, const Box& b, int dx, int dy) {
    // The middle of a light line as cx and cy place it, so the ends of the arc meet straight lines
    // in the next cells.
    const double X = b.cx(b.s) + b.s / 2.0, Y = b.cy(b.s) + b.s / 2.0;
    const double room_x = dx > 0 ? b.r() - X : X - b.l;
    const double room_y = dy > 0 ? b.b() - Y : Y - b.t;
    // The radius is limited by the room on both sides. With a 10 by 20 cell and s = 1, X is 4.5
    // from the left, so an arc to the right gets radius 5 and one to the left 4.5.
    const double r = std::max(0.0, std::min({room_x, room_y, std::min(b.w, b.h) / 2.0}));
    constexpr double kappa = 0.5523;  // cubic approximation of a quarter circle
    QPainterPath line;
    line.moveTo(X, dy > 0 ? b.b() : b.t);
    line.lineTo(X, Y + dy * r);
    // Both control points lie on the arms, at 1 - kappa of the radius from the corner. The
    // straight pieces before and after cover what the radius leaves of the cell.
    line.cubicTo(X, Y + dy * r * (1 - kappa), X + dx * r * (1 - kappa), Y, X + dx * r, Y);
    line.lineTo(dx > 0 ? b.r() : b.l, Y);
    add_path(out, stroked(line, b));
}

void diagonal(std::vector<CellShape>& out, const Box& b, bool rising) {
    QPainterPath line;
    // Run a little past the corners so the clipped ends fill the corner pixels.
    const double ex = b.w / 2.0, ey = b.h / 2.0;
    // Both overshoots are 5% of their side, so the line keeps the slope of the cell's diagonal;
    // stroked() clips them.
    if (rising) {
        line.moveTo(b.l - ex * 0.1, b.b() + ey * 0.1);
        line.lineTo(b.r() + ex * 0.1, b.t - ey * 0.1);
    } else {
        line.moveTo(b.l - ex * 0.1, b.t - ey * 0.1);
        line.lineTo(b.r() + ex * 0.1, b.b() + ey * 0.1);
    }
    add_path(out, stroked(line, b));
}

void powerline(std::vector<CellShape>& out, const Box& b, char32_t ch) {
    const double mid = b.t + b.h / 2.0;
    const bool points_right = ch == 0xE0B0 || ch == 0xE0B1;
    // The base is the full-height edge and the tip touches the middle of the opposite edge;
    // swapping the two turns the arrow round.
    const double base = points_right ? b.l : b.r(), tip = points_right ? b.r() : b.l;
    QPainterPath path;
    if (ch == 0xE0B0 || ch == 0xE0B2) {
        path.addPolygon(QPolygonF({QPointF(base, b.t), QPointF(tip, mid), QPointF(base, b.b())}));
        path.closeSubpath();
        add_path(out, path);
    } else {
        // Left open at the base, so the outline has two slanted edges and no vertical one.
        path.moveTo(base, b.t);
        path.lineTo(tip, mid);
        path.lineTo(base, b.b());
        add_path(out, stroked(path, b));
    }
}

void blocks(std::vector<CellShape>& out, const Box& b, char32_t ch) {
    // Eighths of the cell, rounded to whole pixels, shared by complementary shapes.
    auto fx = [&](int eighths) { return b.l + int(std::lround(double(b.w) * eighths / 8)); };
    // Rounding the edge rather than the size makes halves meet: with h = 17, fy(4) is 9, so the
    // upper half covers 0 to 9 and the lower half 9 to 17, without gap or overlap.
    auto fy = [&](int eighths) { return b.t + int(std::lround(double(b.h) * eighths / 8)); };
    const int xm = fx(4), ym = fy(4);
    auto quadrants = [&](bool ul, bool ur, bool ll, bool lr) {
        if (ul) add_rect(out, b.l, b.t, xm, ym);
        if (ur) add_rect(out, xm, b.t, b.r(), ym);
        if (ll) add_rect(out, b.l, ym, xm, b.b());
        if (lr) add_rect(out, xm, ym, b.r(), b.b());
    };
    if (ch == 0x2580) return add_rect(out, b.l, b.t, b.r(), ym);
    // The distance from U+2580 is the height in eighths, measured from the bottom: U+2581 starts
    // at fy(7), and U+2588 starts at fy(0) and fills the cell.
    if (ch >= 0x2581 && ch <= 0x2588) return add_rect(out, b.l, fy(8 - int(ch - 0x2580)), b.r(), b.b());
    // Here the width shrinks as the code grows: U+2589 reaches fx(7) and U+258F fx(1).
    if (ch >= 0x2589 && ch <= 0x258F) return add_rect(out, b.l, b.t, fx(8 - int(ch - 0x2588)), b.b());
    switch (ch) {
        case 0x2590:
            return add_rect(out, xm, b.t, b.r(), b.b());
        case 0x2591:
            // Shades are one even rectangle with partial alpha, not a dot pattern, so adjoining
            // cells show no break in a pattern.
            return add_rect(out, b.l, b.t, b.r(), b.b(), 0.25f);
        case 0x2592:
            return add_rect(out, b.l, b.t, b.r(), b.b(), 0.5f);
        case 0x2593:
            return add_rect(out, b.l, b.t, b.r(), b.b(), 0.75f);
        case 0x2594:
            return add_rect(out, b.l, b.t, b.r(), fy(1));
        case 0x2595:
            return add_rect(out, fx(7), b.t, b.r(), b.b());
        case 0x2596:
            return quadrants(false, false, true, false);
        case 0x2597:
            return quadrants(false, false, false, true);
        case 0x2598:
            return quadrants(true, false, false, false);
        case 0x2599:
            return quadrants(true, false, true, true);
        case 0x259A:
            return quadrants(true, false, false, true);
        case 0x259B:
            return quadrants(true, true, true, false);
        case 0x259C:
            return quadrants(true, true, false, true);
        case 0x259D:
            return quadrants(false, true, false, false);
        case 0x259E:
            return quadrants(false, true, true, false);
        case 0x259F:
            return quadrants(false, true, true, true);
        default:
            return;
    }
}

}  // namespace

int light_stroke_for(float pixel_size) {
    // One pixel per 14 of font size, never less than one: sizes 14 and 20 give 1, and 21 gives 2.
    return std::max(1, int(std::lround(pixel_size / 14.0f)));
}

bool cell_shapes(char32_t ch, const QRect& cell, int stroke, std::vector<CellShape>& out) {
    // A refusal leaves `out` untouched. Otherwise shapes are appended to whatever it already
    // holds, so a caller can gather several cells in one list.
    if (!is_cell_shape_char(ch)) return false;
    // Sizes and stroke are raised to at least 1, so the drawing code does not have to handle an
    // empty cell or a line without thickness.
    const Box b{cell.x(), cell.y(), std::max(1, cell.width()), std::max(1, cell.height()),
                std::max(1, stroke)};
    if (ch >= 0x2580) {
        if (ch >= 0xE0B0)
            powerline(out, b, ch);
        else
            blocks(out, b, ch);
        return true;
    }
    // The table covers U+2500 to U+257F. Higher codes have returned above, and the index relies on
    // is_cell_shape_char accepting nothing lower.
    const char* a = box_arms[ch - 0x2500];
    if (*a) {
        // The digits equal the values of Arm, so subtracting '0' gives the line kind.
        arms(out, b, a[0] - '0', a[1] - '0', a[2] - '0', a[3] - '0');
        return true;
    }
    switch (ch) {
        // The arguments after the geometry are the dashes per cell, whether they are heavy, and
        // whether they run vertically.
        case 0x2504:
            dashes(out, b, 3, false, false);
            break;
        case 0x2505:
            dashes(out, b, 3, true, false);
            break;
        case 0x2506:
            dashes(out, b, 3, false, true);
            break;
        case 0x2507:
            dashes(out, b, 3, true, true);
            break;
        case 0x2508:
            dashes(out, b, 4, false, false);
            break;
        case 0x2509:
            dashes(out, b, 4, true, false);
            break;
        case 0x250A:
            dashes(out, b, 4, false, true);
            break;
        case 0x250B:
            dashes(out, b, 4, true, true);
            break;
        case 0x254C:
            dashes(out, b, 2, false, false);
            break;
        case 0x254D:
            dashes(out, b, 2, true, false);
            break;
        case 0x254E:
            dashes(out, b, 2, false, true);
            break;
        case 0x254F:
            dashes(out, b, 2, true, true);
            break;
        // The signs say where the arms go: 1, 1 is right and down, which makes this the upper left
        // corner of a rounded box.
        case 0x256D:
            arc(out, b, 1, 1);
            break;
        case 0x256E:
            arc(out, b, -1, 1);
            break;
        case 0x256F:
            arc(out, b, -1, -1);
            break;
        case 0x2570:
            arc(out, b, 1, -1);
            break;
        case 0x2571:
            diagonal(out, b, true);
            break;
        case 0x2572:
            diagonal(out, b, false);
            break;
        // The cross is two separate shapes, one for each diagonal.
        case 0x2573:
            diagonal(out, b, true);
            diagonal(out, b, false);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace korvid
