#pragma once
// The small line chart of the monitor cards and the sidebar's resource rows:
// one line per series, an area under the filled series, optional guide lines,
// the newest sample on the right edge. It keeps nothing between paints.

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "resources/resource_kind.h"
#include "theme/theme.h"

class QPainter;

namespace korvid {

// One series ready to draw: a value per sample (absent ones are skipped).
struct ChartSeries {
    std::vector<std::optional<float>> values;
    Hsla line_color;
    bool filled = false;
    bool operator==(const ChartSeries&) const = default;
};

// A full chart spans this many samples: the oldest of them on the left edge.
inline constexpr int kChartSamples = 90;
inline constexpr float kChartAreaAlpha = 0.16f;
inline constexpr double kChartLineWidth = 1.5;

// The kind's series over the samples (oldest first): the accent colour for a
// filled series, the muted one for the other.
std::vector<ChartSeries> chart_series(const std::vector<ResourceSeries>& series,
                                      std::span<const ResourceSample> samples, const Theme& theme);
std::vector<ChartSeries> chart_series(const std::vector<ResourceSeries>& series,
                                      const std::deque<ResourceSample>& samples, const Theme& theme);

// The points of one series: the newest value on the right edge, one step
// apart; a value's height is value / max of the bounds, kept within them.
std::vector<QPointF> chart_points(const std::vector<std::optional<float>>& values, const QRectF& bounds,
                                  double step, float max);

// Paints the chart into bounds: nothing when max <= 0 or the bounds are 2 px
// or less either way; the grid's three lines first, then each series (with at
// least two values) as its area, when filled, and its 1.5 px line.
void paint_line_chart(QPainter& painter, const QRectF& bounds, const std::vector<ChartSeries>& series,
                      std::optional<Hsla> grid, float max);

// The chart as a widget filling its own rectangle, optionally on a rounded
// background (the chart box of a monitor card).
class LineChart : public QWidget {
    Q_OBJECT

public:
    explicit LineChart(QWidget* parent = nullptr);

    void set_chart(std::vector<ChartSeries> series, std::optional<Hsla> grid, float max);
    void set_background(std::optional<Hsla> color, double radius);

    const std::vector<ChartSeries>& series() const { return series_; }
    float max() const { return max_; }
    const std::optional<Hsla>& grid() const { return grid_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ChartSeries> series_;
    std::optional<Hsla> grid_;
    float max_ = 0;
    std::optional<Hsla> background_;
    double radius_ = 0;
};

}  // namespace korvid
