// The line chart: where its points lie and what it paints.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "terminal-view/emulator/colors.h"
#include "ui/parts/line_chart.h"

using namespace korvid;

namespace {

using Values = std::vector<std::optional<float>>;

// Hue is a fraction of a full turn, so 2/3 is blue. Full saturation at half lightness gives pure
// colours, which lets the tests tell series apart by one channel.
const Hsla kRed{0.0f, 1.0f, 0.5f, 1.0f};
const Hsla kBlue{2.0f / 3.0f, 1.0f, 0.5f, 1.0f};

// QImage leaves new pixels uninitialised. Clearing them to transparent makes any alpha above zero
// a sign of painting.
QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

QImage paint(int w, int h, std::vector<ChartSeries> series, float max,
             std::optional<Hsla> grid = std::nullopt) {
    QImage img = blank(w, h);
    QPainter p(&img);
    paint_line_chart(p, QRectF(0, 0, w, h), series, grid, max);
    p.end();
    return img;
}

bool painted_anything(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0) return true;
    return false;
}

// The topmost row in column x whose pixel is mostly the line's colour.
int top_of_line(const QImage& img, int x) {
    // The threshold skips faint antialiased edges and the 16 percent fill, whose alpha is about
    // 41. With no such pixel the result is -1.
    for (int y = 0; y < img.height(); ++y)
        if (qAlpha(img.pixel(x, y)) > 128) return y;
    return -1;
}

ChartSeries line(Values v, Hsla color = kRed, bool filled = false) {
    return ChartSeries{std::move(v), color, filled};
}

}  // namespace

TEST(ChartPoints, NewestOnTheRightEdgeOneStepApart) {
    // Parentheses give ten copies of 50; braces would give a list of two values.
    const Values ten(10, 50.0f);
    // The step is 178 / 89 = 2 and the right edge is 5 + 178 = 183, so the oldest of the ten
    // points is at 183 - 9 * 2 = 165. A value of 50 out of 100 falls halfway down, at 7 + 20 = 27.
    const auto points = chart_points(ten, QRectF(5, 7, 178, 40), 178.0 / 89.0, 100);
    ASSERT_EQ(points.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(points[i].x(), 5 + 160 + 2 * i, 1e-9) << i;
        EXPECT_NEAR(points[i].y(), 7 + 20, 1e-9) << i;
    }
}

TEST(ChartPoints, HeightsAndAbsentValues) {
    struct Row {
        const char* name;
        Values values;
        std::vector<QPointF> expected;  // bounds (0, 0, 100, 50), step 10, max 100
    };
    const float nan = std::nanf("");
    // The newest value is at x = 100 and each older one 10 further left. An absent value yields no
    // point but keeps its slot: 0, absent, 100 gives x = 80 and x = 100. Heights are clamped to
    // the bounds.
    const std::vector<Row> rows{
        {"empty", {}, {}},
        {"all absent", {std::nullopt, std::nullopt}, {}},
        {"above max sits on the top edge", {150.0f}, {{100, 0}}},
        {"negative sits on the bottom edge", {-20.0f}, {{100, 50}}},
        {"NaN sits on the bottom edge", {nan}, {{100, 50}}},
        {"absent middle value is skipped", {0.0f, std::nullopt, 100.0f}, {{80, 50}, {100, 0}}},
        {"absent newest keeps the others' places", {50.0f, std::nullopt}, {{90, 25}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto points = chart_points(row.values, QRectF(0, 0, 100, 50), 10, 100);
        ASSERT_EQ(points.size(), row.expected.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x(), row.expected[i].x(), 1e-9);
            EXPECT_NEAR(points[i].y(), row.expected[i].y(), 1e-9);
        }
    }
}

TEST(PaintLineChart, PaintsNothingWhenThereIsNothingToDraw) {
    // One series of two values, the fewest that make a line. The first check must paint, or the
    // blank results after it would prove nothing.
    const std::vector<ChartSeries> two{line({10.0f, 90.0f}, kRed, true)};
    EXPECT_TRUE(painted_anything(paint(100, 40, two, 100))) << "the reference case paints";
    EXPECT_FALSE(painted_anything(paint(2, 40, two, 100))) << "2 px wide";
    EXPECT_FALSE(painted_anything(paint(100, 2, two, 100))) << "2 px high";
    EXPECT_FALSE(painted_anything(paint(100, 40, two, 0))) << "max 0";
    EXPECT_FALSE(painted_anything(paint(100, 40, two, -5))) << "negative max";
    EXPECT_FALSE(painted_anything(paint(100, 40, {line({90.0f}, kRed, true)}, 100))) << "one sample";
    EXPECT_FALSE(painted_anything(paint(100, 40, {line({90.0f, std::nullopt}, kRed, true)}, 100)))
        << "two values but one point";
    // The grid is not drawn either when the chart cannot be.
    EXPECT_FALSE(painted_anything(paint(2, 40, two, 100, kBlue)));
}

TEST(PaintLineChart, ValueAboveMaxLiesOnTheTopEdge) {
    const QImage img = paint(90, 40, {line(Values(90, 150.0f))}, 100);
    EXPECT_LE(top_of_line(img, 45), 1);  // the 1.5 px line is centred on y = 0
    EXPECT_GE(top_of_line(img, 45), 0);
    EXPECT_EQ(qAlpha(img.pixel(45, 10)), 0);  // nothing below it: no area for an unfilled series
}

TEST(PaintLineChart, AGapIsJoinedAcrossAbsentValues) {
    // 90 samples on 90 px: one step is a little over 1 px. The middle third is
    // absent; the line still runs straight through it at the common height.
    Values v(90, 50.0f);
    for (int i = 30; i < 60; ++i) v[i] = std::nullopt;
    const QImage img = paint(90, 40, {line(v)}, 100);
    // 50 out of 100 in 40 px is y = 20, and a 1.5 px line covers 19.25 to 20.75, so row 19 is the
    // first one mostly covered. Columns 40, 45 and 50 lie in the gap, 10 and 80 outside it.
    for (int x : {10, 40, 45, 50, 80}) EXPECT_NEAR(top_of_line(img, x), 19, 1) << x;
}

TEST(PaintLineChart, FilledSeriesHasAnAreaAtSixteenPercentAlpha) {
    const QImage img = paint(90, 40, {line(Values(90, 50.0f), kRed, true)}, 100);
    // Row 32 is well below the line at y = 20, so only the fill is seen: 0.16 * 255 is 40.8.
    const QRgb under = img.pixel(45, 32);
    EXPECT_NEAR(qAlpha(under), 0.16 * 255, 2);
    EXPECT_GT(qRed(under), 0);
    EXPECT_EQ(qBlue(under), 0);
    EXPECT_EQ(qAlpha(img.pixel(45, 5)), 0);  // nothing above the line
}

TEST(PaintLineChart, GridLinesAtQuartersAndSeriesInListOrder) {
    const Hsla grid{0.0f, 0.0f, 0.5f, 1.0f};
    // An empty series list still paints the grid. Quarters of 40 px fall on rows 10, 20 and 30.
    const QImage img = paint(90, 40, {}, 100, grid);
    for (int y : {10, 20, 30}) EXPECT_EQ(qAlpha(img.pixel(45, y)), 255) << y;
    for (int y : {5, 15, 25, 35}) EXPECT_EQ(qAlpha(img.pixel(45, y)), 0) << y;

    // Two series on the same values: the second (blue) is painted over the first.
    const QImage both =
        paint(90, 40, {line(Values(90, 50.0f), kRed, true), line(Values(90, 50.0f), kBlue)}, 100);
    // The blue line covers only part of row 20, so some red may show through; blue has to
    // dominate, not stand alone.
    const QRgb on_line = both.pixel(45, 20);
    EXPECT_GT(qBlue(on_line), qRed(on_line));
}

TEST(ChartSeries, ValuesAndColoursFromTheKindsSeries) {
    const Theme theme = Theme::make_dark();
    // The middle sample is left unset and must become an absent value in both series. Dropping it
    // would move the older value one step closer to the newest.
    std::vector<ResourceSample> samples(3);
    samples[0].disk_read = 10;
    samples[2].disk_read = 30;
    samples[2].disk_write = 5;
    const auto out =
        chart_series(series(ResourceKind::Disk), std::span<const ResourceSample>(samples), theme);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].values, (Values{10.0f, std::nullopt, 30.0f}));
    EXPECT_EQ(out[0].line_color, theme.accent);
    EXPECT_TRUE(out[0].filled);
    EXPECT_EQ(out[1].values, (Values{std::nullopt, std::nullopt, 5.0f}));
    EXPECT_EQ(out[1].line_color, theme.muted);
    EXPECT_FALSE(out[1].filled);

    // A deque is accepted as well as a span. Without samples the kind's series is still returned,
    // with no values.
    const std::deque<ResourceSample> none;
    const auto empty = chart_series(series(ResourceKind::Cpu), none, theme);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].values.empty());
}
