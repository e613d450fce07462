/*
 * Builds one card per resource kind of a pop-out and refills the cards from the resource feed. The
 * constructor creates the widgets once and subscribes to feed, state and theme; each of those
 * signals leads to render(), which copies the history and rewrites texts, colours and chart data
 * without creating widgets. Legend entries are matched to series by index, so make_card() and
 * render() both rely on the order series() returns. No layout manages the column, so
 * place_content() has to size it after a resize or a layout request.
 */
#include "ui/monitors/monitor_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "resources/resource_feed.h"
#include "state/app_state.h"
#include "theme/global_theme.h"
#include "ui/parts/line_chart.h"
#include "ui/parts/view_style.h"

namespace korvid {

namespace {

constexpr int kPad = 12;     // 0.75 rem around the column and between cards
constexpr int kCardGap = 4;  // 0.25 rem
constexpr int kChartMinHeight = 70;
constexpr double kChartRadius = 6;  // 0.375 rem

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// The 15 percent of headroom keeps the peak below the top edge, and the floor keeps light traffic
// from filling the chart. For Disk, a peak of 2,000,000 gives 2,300,000, while a peak of 500,000
// gives 575,000 and is raised to 1,000,000.
float chart_scale(ResourceKind kind, std::span<const ResourceSample> history) {
    switch (kind) {
        case ResourceKind::Disk:
            return std::max(1.15f * series_peak(history, kind, 0), 1'000'000.0f);
        case ResourceKind::Net:
            return std::max(1.15f * series_peak(history, kind, 0), 100'000.0f);
        default:
            return 100;
    }
}

MonitorView::MonitorView(AppState& state, ResourceFeed* feed, PopOutKind kind, QWidget* parent)
    : QWidget(parent), state_(&state), feed_(feed), kind_(kind) {
    setObjectName("monitor-view");
    // The cards sit in a column that is never squeezed below what they need: in a window
    // shorter than that, the column runs past the bottom edge and is cut there, rather than
    // laying its parts over each other.
    content_ = new QWidget(this);
    content_->setObjectName("monitor-column");
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(kPad, kPad, kPad, kPad);
    column_->setSpacing(kPad);
    const std::vector<ResourceKind> kinds = kinds_of_pop_out(kind);
    // A pop-out with a single kind lets its card grow with the window; otherwise the cards keep
    // their height and a stretch below them takes the spare space.
    const bool fills = kinds.size() == 1;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        cards_.push_back(make_card(kinds[i], int(i), fills));
        column_->addWidget(cards_.back().box, fills ? 1 : 0);
    }
    if (!fills) column_->addStretch(1);

    // The feed may be null: it then gets no observer, and render() works with an empty history.
    if (feed) feed_observer_ = observe(feed, &Entity::changed, this, [this] { render(); });
    state_observer_ = observe(&state, &Entity::changed, this, [this] { render(); });
    theme_observer_ = observe_theme(this, [this] { render(); });
    render();
}

MonitorView::~MonitorView() = default;

void MonitorView::place_content() {
    // With a column that needs 420, a window 300 high gets a column 420 high whose lower 120 are
    // clipped; a window 500 high gets one of 500.
    content_->setGeometry(0, 0, width(), std::max(height(), content_->minimumSizeHint().height()));
}

void MonitorView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place_content();
}

bool MonitorView::event(QEvent* e) {
    // The column's needs changed (a text, a font): it is placed again.
    if (e->type() == QEvent::LayoutRequest) place_content();
    return QWidget::event(e);
}

// Qt owns the parts through their parents, all of them below content_, so the returned Card holds
// plain pointers that stay valid while the column lives. The index serves only for the object
// name.
MonitorView::Card MonitorView::make_card(ResourceKind kind, int index, bool fills) {
    Card c{};
    c.kind = kind;
    c.box = new QWidget(content_);
    c.box->setObjectName(QString("card:%1").arg(index));
    c.box->setSizePolicy(QSizePolicy::Preferred, fills ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    auto* v = new QVBoxLayout(c.box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(kCardGap);

    auto* title_row = new QHBoxLayout;
    title_row->setContentsMargins(0, 0, 0, 0);
    c.title = new QLabel(qs(title(kind)), c.box);
    c.title->setObjectName("card-title");
    c.headline = new QLabel(c.box);
    c.headline->setObjectName("card-headline");
    title_row->addWidget(c.title, 0, Qt::AlignBaseline | Qt::AlignLeft);
    title_row->addStretch(1);
    title_row->addWidget(c.headline, 0, Qt::AlignBaseline | Qt::AlignRight);
    v->addLayout(title_row);

    c.detail = new QLabel(c.box);
    c.detail->setObjectName("card-detail");
    v->addWidget(c.detail);

    c.chart = new LineChart(c.box);
    c.chart->setObjectName("card-chart");
    c.chart->setMinimumHeight(kChartMinHeight);
    c.chart->setSizePolicy(QSizePolicy::Expanding, fills ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // Among several cards the chart is exactly 70 high; alone, 70 is just its minimum and it takes
    // the height left over.
    if (!fills) c.chart->setFixedHeight(kChartMinHeight);
    v->addWidget(c.chart, 1);

    c.legend_row = new QWidget(c.box);
    c.legend_row->setObjectName("card-legend");
    auto* legend = new QHBoxLayout(c.legend_row);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(kPad);
    const std::vector<ResourceSeries> list = series(kind);
    // With fewer than two series the row stays empty and c.legend has no entries, so render() has
    // no legend to fill for that card.
    if (list.size() >= 2) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            Legend e{};
            e.box = new QWidget(c.legend_row);
            e.box->setObjectName(QString("legend:%1").arg(i));
            auto* h = new QHBoxLayout(e.box);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(kCardGap);
            e.dot = new Dot(8, 4, e.box);
            e.text = new QLabel(e.box);
            h->addWidget(e.dot, 0, Qt::AlignVCenter);
            h->addWidget(e.text, 0, Qt::AlignVCenter);
            legend->addWidget(e.box);
            c.legend.push_back(e);
        }
        legend->addStretch(1);
    }
    v->addWidget(c.legend_row);
    return c;
}

void MonitorView::render() {
    ++renders_;
    const Theme theme = current_theme();
    const bool bits = state_ && state_->store.settings.resources.network_unit == NetworkUnit::Bits;
    std::vector<ResourceSample> history;
    // The history is copied, and both latest and run point into this local vector: they stay valid
    // for the whole render and must not be kept beyond it.
    if (feed_) history.assign(feed_->history().begin(), feed_->history().end());
    const ResourceSample* latest = history.empty() ? nullptr : &history.back();
    const std::span<const ResourceSample> run(history);

    set_background(*this, theme.background);
    set_text_color(*this, theme.text);
    for (Card& c : cards_) {
        set_label_style(*c.title, 12, QFont::Normal, theme.muted);
        set_label_style(*c.headline, 18, QFont::DemiBold, theme.text);
        set_label_style(*c.detail, 11, QFont::Normal, theme.muted);
        set_label_text(*c.headline, qs(headline_text(c.kind, latest, bits)));
        set_label_text(*c.detail, qs(detail_text(c.kind, latest, bits)));
        const std::vector<ResourceSeries> list = series(c.kind);
        c.chart->set_background(theme.surface, kChartRadius);
        c.chart->set_chart(chart_series(list, run, theme), theme.border, chart_scale(c.kind, run));
        // Both bounds are needed: a kind with one series has an empty legend although its list is
        // not empty.
        for (std::size_t i = 0; i < c.legend.size() && i < list.size(); ++i) {
            const ResourceSeries& s = list[i];
            // Without a sample there is no value, and format() is given nullopt in its place.
            const std::optional<float> value = latest ? s.value(*latest) : std::nullopt;
            c.legend[i].dot->set_color(s.filled ? theme.accent : theme.muted);
            set_label_style(*c.legend[i].text, 11, QFont::Normal, theme.muted);
            set_label_text(*c.legend[i].text, qs(std::string(s.label) + " " + s.format(value, bits)));
        }
    }
}

}  // namespace korvid
