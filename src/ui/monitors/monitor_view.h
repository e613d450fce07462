#pragma once
// The root view of a monitor pop-out window: one card per resource kind of the
// window (title, big value, detail line, chart, legend), drawn from the
// resource feed's history. A window shorter than its cards cuts them at its
// bottom edge. It renders again after every sample, every change
// of the application state and every theme change.

#include <QPointer>
#include <QWidget>
#include <span>
#include <vector>

#include "core/subscription.h"
#include "resources/pop_out_kind.h"
#include "resources/resource_kind.h"

class QLabel;
class QVBoxLayout;

namespace korvid {

class AppState;
class Dot;
class LineChart;
class ResourceFeed;

// The value drawn at the top edge of a kind's chart: 100 for the percentages;
// for Disk and Net 1.15 x the history's peak, at least 1,000,000 (Disk) and
// 100,000 (Net) bytes per second.
float chart_scale(ResourceKind kind, std::span<const ResourceSample> history);

class MonitorView : public QWidget {
public:
    MonitorView(AppState& state, ResourceFeed* feed, PopOutKind kind, QWidget* parent = nullptr);
    ~MonitorView() override;

    void render();
    PopOutKind kind() const { return kind_; }
    int renders() const { return renders_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    struct Legend {
        QWidget* box;
        Dot* dot;
        QLabel* text;
    };
    struct Card {
        ResourceKind kind;
        QWidget* box;
        QLabel* title;
        QLabel* headline;
        QLabel* detail;
        LineChart* chart;
        QWidget* legend_row;
        std::vector<Legend> legend;
    };
    Card make_card(ResourceKind kind, int index, bool fills);
    // The column fills the window, or runs past its bottom edge when the window is shorter
    // than the column can be.
    void place_content();

    QPointer<AppState> state_;
    QPointer<ResourceFeed> feed_;
    PopOutKind kind_;
    QWidget* content_;
    QVBoxLayout* column_;
    std::vector<Card> cards_;
    Subscription feed_observer_;
    Subscription state_observer_;
    Subscription theme_observer_;
    int renders_ = 0;
};

}  // namespace korvid
