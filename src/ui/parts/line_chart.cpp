/*
 * Turns resource samples into coloured series and draws them as lines, with an optional area
 * beneath and an optional grid behind. chart_series() reads a value per sample for each series,
 * chart_points() maps those values to pixels, and paint_line_chart() strokes the result. LineChart
 * keeps the series it was given, schedules a repaint only when a setting differs, and paints its
 * background before the chart.
 */
#include "ui/parts/line_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/color.h"

namespace korvid {

std::vector<ChartSeries> chart_series(const std::vector<ResourceSeries>& series,
                                      std::span<const ResourceSample> samples, const Theme& theme) {
    std::vector<ChartSeries> out;
    out.reserve(series.size());
    for (const ResourceSeries& s : series) {
        ChartSeries c;
        c.values.reserve(samples.size());
        for (const ResourceSample& sample : samples) c.values.push_back(s.value(sample));
        c.line_color = s.filled ? theme.accent : theme.muted;
        c.filled = s.filled;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<ChartSeries> chart_series(const std::vector<ResourceSeries>& series,
                                      const std::deque<ResourceSample>& samples, const Theme& theme) {
    // The span overload needs contiguous memory, which a deque does not give, so the samples are
    // copied first.
    const std::vector<ResourceSample> run(samples.begin(), samples.end());
    return chart_series(series, std::span<const ResourceSample>(run), theme);
}

// Points are placed from the right edge, the last value lying on it. With a width of 100, a step
// of 10 and three values, x is 80, 90 and 100 from the left; a value of 25 with max 100 and a
// height of 40 gives y = 30. A missing value adds no point but keeps its slot, so the others do
// not shift and the line runs straight across the gap. max must be above zero.
std::vector<QPointF> chart_points(const std::vector<std::optional<float>>& values, const QRectF& bounds,
                                  double step, float max) {
    std::vector<QPointF> points;
    points.reserve(values.size());
    const double n = double(values.size());
    const double w = bounds.width(), h = bounds.height();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) continue;
        // NaN compares false both ways and lands on the bottom edge.
        const float c = std::min(1.0f, std::max(0.0f, *values[i] / max));
        const double x = bounds.x() + (w - step * (n - 1 - double(i)));
        const double y = bounds.y() + h - double(c) * h;
        points.emplace_back(x, y);
    }
    return points;
}

void paint_line_chart(QPainter& painter, const QRectF& bounds, const std::vector<ChartSeries>& series,
                      std::optional<Hsla> grid, float max) {
    const double w = bounds.width(), h = bounds.height();
    // Written as a negation so that a NaN max is refused along with zero and negative ones, before
    // chart_points() divides by it.
    if (!(max > 0) || w <= 2 || h <= 2) return;
    painter.save();
    if (grid) {
        const QColor color = to_qcolor(*grid);
        // Rows at a quarter, half and three quarters of the height, drawn before antialiasing is
        // turned on.
        for (int k = 1; k <= 3; ++k)
            painter.fillRect(QRectF(bounds.x(), bounds.y() + h * 0.25 * k, w, 1), color);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    // kChartSamples points have one gap fewer between them, so a full history spans the whole
    // width and a shorter one fills only the right part.
    const double step = w / double(kChartSamples - 1);
    for (const ChartSeries& s : series) {
        if (s.values.size() < 2) continue;
        const std::vector<QPointF> points = chart_points(s.values, bounds, step, max);
        // Missing values can leave fewer points than values, so the count is checked again;
        // front() and back() below need points to exist.
        if (points.size() < 2) continue;
        if (s.filled) {
            Hsla area = s.line_color;
            area.a *= kChartAreaAlpha;
            // The area starts and ends on the bottom edge directly under the first and last
            // points, so it covers no more width than the line.
            QPainterPath path(QPointF(points.front().x(), bounds.y() + h));
            for (const QPointF& p : points) path.lineTo(p);
            path.lineTo(points.back().x(), bounds.y() + h);
            path.closeSubpath();
            painter.fillPath(path, to_qcolor(area));
        }
        QPainterPath line(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) line.lineTo(points[i]);
        QPen pen(to_qcolor(s.line_color), kChartLineWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.strokePath(line, pen);
    }
    painter.restore();
}

LineChart::LineChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineChart::set_chart(std::vector<ChartSeries> series, std::optional<Hsla> grid, float max) {
    // Compared before the move, as series is empty or unspecified afterwards.
    if (series == series_ && grid == grid_ && max == max_) return;
    series_ = std::move(series);
    grid_ = grid;
    max_ = max;
    update();
}

void LineChart::set_background(std::optional<Hsla> color, double radius) {
    if (color == background_ && radius == radius_) return;
    background_ = color;
    radius_ = radius;
    update();
}

void LineChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(to_qcolor(*background_));
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
        // Switched off again because paint_line_chart() draws its grid with the painter's current
        // hint.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    paint_line_chart(painter, QRectF(rect()), series_, grid_, max_);
}

}  // namespace korvid
