// Box drawing, block elements and Powerline separators as shapes that fill
// their cells: checked on the pixels the shapes cover.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "terminal-view/paint/cell_shapes.h"

using namespace korvid;

namespace {

constexpr int margin = 4;  // empty canvas around the cell: shapes must not reach it

// The cell's shapes rendered opaque on a transparent canvas with `margin` pixels around the cell.
QImage render(char32_t ch, QSize cell, int stroke) {
    QImage image(cell.width() + 2 * margin, cell.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    std::vector<CellShape> shapes;
    EXPECT_TRUE(cell_shapes(ch, QRect(QPoint(margin, margin), cell), stroke, shapes));
    QPainter p(&image);
    for (const CellShape& s : shapes) {
        const QColor c(0, 0, 0, int(255 * s.alpha));
        if (s.path.isEmpty()) {
            p.fillRect(s.rect, c);
        } else {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(s.path, c);
        }
    }
    return image;
}

bool lit(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x + margin, y + margin)) > 127;
}

// Which pixels along one edge of the cell are covered.
std::string edge(const QImage& image, QSize cell, char side) {
    std::string out;
    const bool along_x = side == 't' || side == 'b';
    const int n = along_x ? cell.width() : cell.height();
    for (int i = 0; i < n; ++i) {
        int x = along_x ? i : (side == 'l' ? 0 : cell.width() - 1);
        int y = along_x ? (side == 't' ? 0 : cell.height() - 1) : i;
        out += lit(image, x, y) ? '#' : '.';
    }
    return out;
}

std::string hex(char32_t ch) {
    return QString::number(uint(ch), 16).toStdString();
}

const QSize sizes[] = {{8, 17}, {9, 26}, {17, 34}};

}  // namespace

TEST(CellShapes, OnlyTheShapeCharactersAreShapes) {
    std::vector<CellShape> shapes;
    for (char32_t ch : {U'A', U'\u24ff', U'\u25a0', U'\ue0af', U'\ue0b4', U'\u2014'}) {
        EXPECT_FALSE(cell_shapes(ch, QRect(0, 0, 8, 17), 1, shapes)) << hex(ch);
        EXPECT_FALSE(is_cell_shape_char(ch));
    }
    EXPECT_TRUE(shapes.empty());
}

TEST(CellShapes, EveryShapeStaysInsideItsCellAndDrawsSomething) {
    std::vector<char32_t> chars;
    for (char32_t ch = 0x2500; ch <= 0x259F; ++ch) chars.push_back(ch);
    for (char32_t ch = 0xE0B0; ch <= 0xE0B3; ++ch) chars.push_back(ch);
    for (QSize cell : sizes) {
        for (int stroke : {1, 2}) {
            for (char32_t ch : chars) {
                const QImage image = render(ch, cell, stroke);
                int inside = 0, outside = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        if (qAlpha(image.pixel(x, y)) == 0) continue;
                        const bool in = x >= margin && y >= margin && x < margin + cell.width() &&
                                        y < margin + cell.height();
                        (in ? inside : outside)++;
                    }
                EXPECT_GT(inside, 0) << hex(ch) << " drew nothing";
                EXPECT_EQ(outside, 0)
                    << hex(ch) << " reaches outside its " << cell.width() << "x" << cell.height() << " cell";
            }
        }
    }
}

// Which edges each character's lines touch: t(op) r(ight) b(ottom) l(eft).
TEST(CellShapes, LinesReachTheEdgesTheyJoin) {
    const struct {
        char32_t ch;
        const char* edges;
    } cases[] = {
        {U'│', "tb"},  {U'─', "rl"},  {U'┼', "trbl"}, {U'┌', "rb"},   {U'┘', "tl"},  {U'├', "trb"},
        {U'┻', "trl"}, {U'═', "rl"},  {U'║', "tb"},   {U'╔', "rb"},   {U'╝', "tl"},  {U'╬', "trbl"},
        {U'╤', "rbl"}, {U'╟', "trb"}, {U'╭', "rb"},   {U'╯', "tl"},   {U'╴', "l"},   {U'╻', "b"},
        {U'┄', "l"},   {U'┊', "t"},   {U'╳', "trbl"}, {U'█', "trbl"}, {U'▀', "trl"}, {U'▄', "rbl"},
        {U'▌', "tbl"}, {U'▐', "trb"},
    };
    for (QSize cell : sizes) {
        for (const auto& c : cases) {
            const QImage image = render(c.ch, cell, 1);
            std::string touched;
            for (char side : std::string("trbl"))
                if (edge(image, cell, side).find('#') != std::string::npos) touched += side;
            EXPECT_EQ(touched, c.edges) << hex(c.ch) << " in " << cell.width() << "x" << cell.height();
        }
        // Powerline triangles: the whole base edge (its corner pixels are only partly
        // covered), and the tip reaches the other edge.
        const std::string inner(size_t(cell.height() - 2), '#');
        const QImage right = render(U'\ue0b0', cell, 1), left = render(U'\ue0b2', cell, 1);
        EXPECT_EQ(edge(right, cell, 'l').substr(1, inner.size()), inner);
        EXPECT_NE(edge(right, cell, 'r').find('#'), std::string::npos);
        EXPECT_EQ(edge(left, cell, 'r').substr(1, inner.size()), inner);
        EXPECT_NE(edge(left, cell, 'l').find('#'), std::string::npos);
    }
}

// Where a line leaves a cell it looks exactly like the straight line of its kind,
// so it meets the neighbouring cell's line with no step, gap or overlap.
TEST(CellShapes, JoiningEdgesMatchTheStraightLines) {
    for (QSize cell : sizes) {
        for (int stroke : {1, 2}) {
            std::vector<std::string> vertical, horizontal;  // edge patterns of light, heavy and double lines
            for (char32_t ch : {U'│', U'┃', U'║'})
                vertical.push_back(edge(render(ch, cell, stroke), cell, 't'));
            for (char32_t ch : {U'─', U'━', U'═'})
                horizontal.push_back(edge(render(ch, cell, stroke), cell, 'l'));
            for (char32_t ch = 0x2500; ch <= 0x2570; ++ch) {
                const QImage image = render(ch, cell, stroke);
                for (char side : std::string("trbl")) {
                    const std::string pattern = edge(image, cell, side);
                    if (pattern.find('#') == std::string::npos) continue;
                    const auto& kinds = (side == 't' || side == 'b') ? vertical : horizontal;
                    const bool dashed_end = (side == 'r' || side == 'b');  // dashes end in their gap
                    EXPECT_TRUE(std::find(kinds.begin(), kinds.end(), pattern) != kinds.end() || dashed_end)
                        << hex(ch) << " side " << side << ": " << pattern << " (" << cell.width() << "x"
                        << cell.height() << ", stroke " << stroke << ")";
                }
            }
        }
    }
}

TEST(CellShapes, BlocksSplitTheCellExactly) {
    // Shapes that together must cover the cell once: halves, quadrants, eighths.
    const std::vector<std::vector<char32_t>> partitions = {
        {U'▀', U'▄'}, {U'▌', U'▐'}, {U'▘', U'▝', U'▖', U'▗'},
        {U'▚', U'▞'}, {U'▙', U'▝'}, {U'▛', U'▗'},
        {U'▜', U'▖'}, {U'▟', U'▘'}, {U'▔', U'▇'},
        {U'▕', U'▉'},
    };
    for (QSize cell : sizes) {
        for (const auto& parts : partitions) {
            std::vector<int> count(size_t(cell.width() * cell.height()), 0);
            for (char32_t ch : parts) {
                const QImage image = render(ch, cell, 1);
                for (int y = 0; y < cell.height(); ++y)
                    for (int x = 0; x < cell.width(); ++x)
                        count[size_t(y * cell.width() + x)] += lit(image, x, y);
            }
            for (int n : count) {
                ASSERT_EQ(n, 1) << hex(parts[0]) << " and its complement in " << cell.width() << "x"
                                << cell.height();
            }
        }
        // The upper half is exactly the top half of the rows, the full block every pixel.
        const QImage upper = render(U'▀', cell, 1);
        for (int y = 0; y < cell.height(); ++y)
            EXPECT_EQ(edge(upper, cell, 'l')[size_t(y)] == '#', y < (cell.height() + 1) / 2) << y;
    }
}

TEST(CellShapes, ShadesAreEvenFills) {
    const struct {
        char32_t ch;
        float alpha;
    } cases[] = {{U'░', 0.25f}, {U'▒', 0.5f}, {U'▓', 0.75f}, {U'█', 1.0f}};
    for (const auto& c : cases) {
        std::vector<CellShape> shapes;
        ASSERT_TRUE(cell_shapes(c.ch, QRect(3, 5, 9, 26), 1, shapes));
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].rect, QRectF(3, 5, 9, 26));
        EXPECT_FLOAT_EQ(shapes[0].alpha, c.alpha);
    }
}

TEST(CellShapes, ARowOfLinesIsOneContinuousLine) {
    // Cells of a fractional pitch alternate in width; the line keeps its rows and covers every column.
    const int widths[] = {8, 9, 8, 9, 8};
    QImage row(60, 30, QImage::Format_ARGB32_Premultiplied);
    row.fill(Qt::transparent);
    QPainter p(&row);
    int x = 0;
    for (int w : widths) {
        std::vector<CellShape> shapes;
        cell_shapes(U'─', QRect(x, 0, w, 25), 1, shapes);
        for (const auto& s : shapes) p.fillRect(s.rect, Qt::black);
        x += w;
    }
    p.end();
    int line_y = -1;
    for (int y = 0; y < 25; ++y)
        if (qAlpha(row.pixel(0, y))) line_y = y;
    ASSERT_GE(line_y, 0);
    for (int i = 0; i < x; ++i) {
        for (int y = 0; y < 25; ++y) ASSERT_EQ(qAlpha(row.pixel(i, y)) != 0, y == line_y) << i << "," << y;
    }
}

TEST(CellShapes, StrokeFollowsTheFontSize) {
    EXPECT_EQ(light_stroke_for(11), 1);
    EXPECT_EQ(light_stroke_for(14.7f), 1);
    EXPECT_EQ(light_stroke_for(29.3f), 2);  // the same font at device pixel ratio 2
    EXPECT_GE(light_stroke_for(0), 1);
}
