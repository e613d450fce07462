// Milliseconds from a change of the pane grid to the next painted frame, with
// eight panes running /bin/sh in a 1600 x 1000 main area:
//   layout   a layout choice (the eight layouts in turn), as the picker makes it
//   divider  one divider move (Main on the left, the share swept 0.25 ... 0.75)
// Each sample: the change through the listener glue, the render the state's
// notify brings, then the event loop until the grid and every shown terminal
// have painted.
//
//   pane_grid_bench [SAMPLES]   (default 200 of each)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "state/app_state.h"
#include "state/construction.h"
#include "state/live_terminals.h"
#include "terminal-view/widgets/view.h"
#include "theme/theme.h"
#include "ui/glue/glue.h"
#include "ui/glue/window_snapshot.h"
#include "ui/panes/pane_grid.h"
#include "ui/panes/pane_widget.h"
#include "ui/panes/panes_view.h"

using namespace korvid;

namespace {

// Counts paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    // Widgets that still owe a paint; a sample ends when this set is empty. The pointers serve as
    // keys and are not followed here.
    std::set<QObject*> pending;
    // Takes a widget off the set when its paint event arrives, before its own handler draws.
    // Returning false lets the event go on to the widget, so the drawing is done by the time
    // processEvents returns to the loop in measure.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) pending.erase(o);
        return false;
    }
};

struct Stats {
    double median, p95, mean;
};

// Takes its own copy to sort, and needs at least one sample. With 200 samples the median is index
// 100, the upper of the two middle values, and p95 is index 190.
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], sum / double(v.size())};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    QTemporaryDir tmp;
    QDir().mkpath(tmp.path() + "/home");
    qputenv("HOME", (tmp.path() + "/home").toUtf8());

    StoreData data;
    data.settings.terminal.shell = "/bin/sh";
    Workspace w;
    w.id = "w1";
    w.name = "bench";
    for (int i = 0; i < 8; ++i) w.panes.push_back(Pane{"p" + std::to_string(i), "", "", PaneColor(i)});
    w.active_pane_id = "p0";
    // Stores a copy of w, so the local one keeps its panes and later serves as the list of ids to
    // look up views by.
    data.workspaces = PersistedWorkspaces{{w}, {{"main", "w1"}}};
    AppState* state = create_app_state(LoadedStore{std::move(data), std::nullopt},
                                       (tmp.path() + "/state").toStdString(), {});
    state->register_window("main");

    QWidget window;
    window.resize(1600, 1000);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* area = new PanesView(&window);
    column->addWidget(area);
    const Theme theme = Theme::make_dark();
    auto render = [&] {
        WindowSnapshot s;
        s.window_id = "main";
        s.active_workspace = *state->find_workspace("w1");
        for (const auto& [id, live] : live_terminals_of(*state)->terminals())
            s.terminal_views[id] = live.view();
        s.open_windows = state->open_windows;
        s.show_update_banner = true;
        render_panes(*area, s, theme, *state);
    };
    QObject::connect(state, &Entity::changed, &window, render);
    render();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QTest::qWait(300);

    PaintCounter counter;
    // Refills the set with the grid and the terminals visible now. A hidden view gets no paint
    // event and would hold the sample until its time limit.
    auto watch_all = [&] {
        counter.pending.clear();
        counter.pending.insert(area->grid());
        for (const auto& pane : w.panes)
            if (TerminalView* v = live_terminals_of(*state)->view(pane.id); v && v->isVisible())
                counter.pending.insert(v);
    };
    area->grid()->installEventFilter(&counter);
    for (const auto& pane : w.panes)
        if (TerminalView* v = live_terminals_of(*state)->view(pane.id)) v->installEventFilter(&counter);

    // Times from just before the change until the set is empty. The set is filled after change
    // returns, so only paints from then on count. After 2000 ms the wait gives up, and that sample
    // still enters the statistics at about 2000 ms.
    auto measure = [&](auto&& change) {
        QElapsedTimer t;
        t.start();
        change();
        watch_all();
        while (!counter.pending.empty() && t.elapsed() < 2000) QCoreApplication::processEvents();
        return double(t.nsecsElapsed()) / 1e6;
    };

    // No two neighbours are equal, nor are the last and the first, so from the second sample on
    // each choice differs from the one before it.
    const LayoutKind kinds[] = {LayoutKind::Columns, LayoutKind::Grid,     LayoutKind::MainLeft,
                                LayoutKind::Rows,    LayoutKind::Quarters, LayoutKind::MainTop,
                                LayoutKind::Auto,    LayoutKind::MainRight};
    std::vector<double> layout_ms;
    for (int i = 0; i < samples; ++i)
        layout_ms.push_back(measure([&] { on_layout_choice_click(*state, "w1", kinds[i % 8]); }));

    // The divider samples need a layout with a main pane; this switch and its repaint stay outside
    // the timing.
    on_layout_choice_click(*state, "w1", LayoutKind::MainLeft);
    QTest::qWait(50);
    std::vector<double> divider_ms;
    for (int i = 0; i < samples; ++i) {
        // Sweeps 50 steps of about 0.0102: i = 0 gives 0.25, i = 49 gives 0.75, and i = 50 jumps
        // back to 0.25, so each move changes the share.
        const double share = 0.25 + 0.5 * double(i % 50) / 49.0;
        divider_ms.push_back(measure([&] { on_split_drag_move(*state, "w1", share); }));
    }

    const Stats l = stats(layout_ms), d = stats(divider_ms);
    std::printf("8 panes, 1600 x 1000, %d samples each\n", samples);
    std::printf("layout change -> painted: median %.2f ms  p95 %.2f ms  mean %.2f ms\n", l.median, l.p95,
                l.mean);
    std::printf("divider move  -> painted: median %.2f ms  p95 %.2f ms  mean %.2f ms\n", d.median, d.p95,
                d.mean);
    delete state;
    return 0;
}
