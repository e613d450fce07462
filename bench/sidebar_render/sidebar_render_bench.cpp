// Cost of the sidebar on this machine: one render of a sidebar with 50
// workspaces (8 panes in the active one, 10 parked and expanded) and full
// 90-sample charts, laid out and painted; and one sample tick (a new sample
// renders the sidebar again and repaints its charts).
// The LongParked group does the same with a long parked list shown (10,000
// rows unless an argument says otherwise): the first render, a render that
// changes nothing, a sample tick, the render after one rename, and the render
// after the list's scroll bar is dragged far (the rows coming into view are
// made from the ones scrolled away).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "state/app_state.h"
#include "theme/global_theme.h"
#include "ui/parts/element_id.h"
#include "ui/sidebar/sidebar_view.h"

namespace {

using namespace korvid;

ResourceSample sample(int i) {
    ResourceSample s;
    s.cores = 8;
    s.cpu_percent = float(40 + 30 * std::sin(i / 6.0));
    s.mem_total = 16'000'000'000;
    s.mem_used = 6'000'000'000 + uint64_t(i % 17) * 100'000'000;
    s.disk_read = 500'000 + (i % 13) * 90'000.0;
    s.disk_write = 100'000 + (i % 7) * 40'000.0;
    s.net_down = 50'000 + (i % 11) * 9'000.0;
    s.net_up = 8'000 + (i % 5) * 1'000.0;
    return s;
}

struct World {
    // `extra_parked` parked workspaces of one pane each follow the 50 above.
    explicit World(int extra_parked = 0) {
        StoreData d;
        PersistedWorkspaces pw;
        for (int i = 0; i < 50 + extra_parked; ++i) {
            Workspace w;
            w.id = "w" + std::to_string(i);
            w.name = "Workspace " + std::to_string(i + 1);
            w.parked = i >= 40;
            const int panes = i == 0 ? 8 : i >= 50 ? 1 : 1 + i % 3;
            for (int k = 0; k < panes; ++k) {
                Pane p;
                p.id = w.id + "p" + std::to_string(k);
                p.note = k % 2 ? "npm run dev\nsecond" : "";
                p.color = PaneColor(k % 8);
                w.panes.push_back(p);
            }
            w.active_pane_id = w.panes.front().id;
            pw.workspaces.push_back(w);
        }
        pw.active_by_window = {{"main", "w0"}};
        d.workspaces = pw;
        state = std::make_unique<AppState>(LoadedStore{d, std::nullopt}, dir.path().toStdString());
        for (int i = 0; i < 90; ++i) history.push_back(sample(i));
        host = std::make_unique<QWidget>();
        host->resize(1000, 900);
        sidebar = new SidebarView(host.get());
        sidebar->setGeometry(0, 0, 240, 900);
        host->show();
    }
    WindowSnapshot snapshot() const {
        WindowSnapshot snap;
        snap.window_id = "main";
        snap.open_windows = {"main", "w2"};
        snap.window_workspaces = state->workspaces();
        snap.active_workspace = snap.window_workspaces.front();
        snap.settings = state->store.settings;
        snap.resource_history = history;
        snap.viewport_height = 900;
        snap.parked_expanded = true;
        return snap;
    }
    void render_and_paint() {
        render_sidebar(*sidebar, snapshot(), current_theme(), *state);
        QApplication::sendPostedEvents();
        host->repaint();
    }
    // Renders until the list has all its rows.
    void render_all() {
        do render_and_paint();
        while (sidebar->rows_pending());
    }
    QTemporaryDir dir;
    std::unique_ptr<AppState> state;
    std::vector<ResourceSample> history;
    std::unique_ptr<QWidget> host;
    SidebarView* sidebar = nullptr;
};

// The first render builds every widget; later ones update them in place.
void BM_SidebarFirstRender(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        auto w = std::make_unique<World>();
        st.ResumeTiming();
        w->render_and_paint();
        st.PauseTiming();
        w.reset();
        QApplication::processEvents();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_SidebarFirstRender)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(20);

void BM_SidebarRender(benchmark::State& st) {
    World w;
    w.render_and_paint();
    for (auto _ : st) w.render_and_paint();
}
BENCHMARK(BM_SidebarRender)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_SidebarSampleTick(benchmark::State& st) {
    World w;
    w.render_and_paint();
    int i = 90;
    for (auto _ : st) {
        w.history.erase(w.history.begin());
        w.history.push_back(sample(i++));
        w.render_and_paint();
    }
}
BENCHMARK(BM_SidebarSampleTick)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The long parked list: state.range(0) more parked workspaces, the list open.
// The first render counts until the render leaves nothing for the next one.
void BM_LongParkedFirstRender(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        auto w = std::make_unique<World>(int(st.range(0)));
        st.ResumeTiming();
        do w->render_and_paint();
        while (w->sidebar->rows_pending());
        st.PauseTiming();
        w.reset();
        QApplication::processEvents();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_LongParkedFirstRender)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(2);

void BM_LongParkedUnchanged(benchmark::State& st) {
    World w(int(st.range(0)));
    w.render_all();
    for (auto _ : st) w.render_and_paint();
}
BENCHMARK(BM_LongParkedUnchanged)->Arg(10'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_LongParkedSampleTick(benchmark::State& st) {
    World w(int(st.range(0)));
    w.render_all();
    int i = 90;
    for (auto _ : st) {
        w.history.erase(w.history.begin());
        w.history.push_back(sample(i++));
        w.render_and_paint();
    }
}
BENCHMARK(BM_LongParkedSampleTick)->Arg(10'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One parked workspace renamed (a different one each time), then the render.
void BM_LongParkedRename(benchmark::State& st) {
    World w(int(st.range(0)));
    w.render_all();
    int i = 0;
    for (auto _ : st) {
        const Workspace& ws = w.state->workspaces()[std::size_t(50 + i % st.range(0))];
        w.state->rename_workspace(ws.id, "Renamed " + std::to_string(i++));
        w.render_and_paint();
    }
}
BENCHMARK(BM_LongParkedRename)->Arg(10'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The scroll bar's handle dragged a third of the list away and back, and the
// render that follows each move.
void BM_LongParkedScroll(benchmark::State& st) {
    World w(int(st.range(0)));
    w.render_all();
    QScrollBar* bar = find_element<QScrollArea>(w.sidebar, "workspace-list")->verticalScrollBar();
    int i = 0;
    for (auto _ : st) {
        bar->setValue(bar->maximum() * (1 + (i++ % 2)) / 3);
        w.render_and_paint();
    }
}
BENCHMARK(BM_LongParkedScroll)->Arg(10'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
