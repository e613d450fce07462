// Cost of the processes window and the monitor windows on this machine:
// one whole processes refresh (sample of the real process table, the visible
// rows and a render and paint of 60 rows), its parts, and one sample tick of
// the Summary window (render and paint of its four cards with full charts).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "resources/process_refresh.h"
#include "resources/resource_feed.h"
#include "state/app_state.h"
#include "ui/monitors/monitor_view.h"
#include "ui/monitors/processes_view.h"

namespace {

using namespace korvid;

struct World {
    World() {
        state = std::make_unique<AppState>(LoadedStore{StoreData{}, std::nullopt}, dir.path().toStdString());
        // A feed that never samples by itself: the bench pushes the samples.
        feed = std::make_unique<ResourceFeed>(
            1'000'000'000u, std::make_shared<SharedSampler>(SystemRoots{"/nonexistent", "/nonexistent"}));
        state->resources = feed.get();
    }
    QTemporaryDir dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ResourceFeed> feed;
};

std::unique_ptr<ProcessesView> quiet_processes_view(World& w) {
    ProcessesViewOptions o;
    o.source = [] { return std::vector<ProcessSample>{}; };
    o.period_ms = 1'000'000'000;
    auto view = std::make_unique<ProcessesView>(*w.state, std::move(o));
    view->resize(480, 560);
    view->show();
    QApplication::processEvents();
    return view;
}

// Lays out and paints what the last render changed.
void flush(QWidget& w) {
    QApplication::sendPostedEvents();
    w.repaint();
}

void BM_ProcessesRefreshWhole(benchmark::State& st) {
    World w;
    auto view = quiet_processes_view(w);
    auto sampler = std::make_shared<SharedSampler>();
    size_t processes = 0;
    for (auto _ : st) {
        auto list = sample_processes_job(sampler);
        processes = list.size();
        view->apply_process_list(std::move(list));
        view->render();
        flush(*view);
    }
    st.counters["processes"] = double(processes);
}
BENCHMARK(BM_ProcessesRefreshWhole)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ProcessesSampleOnly(benchmark::State& st) {
    auto sampler = std::make_shared<SharedSampler>();
    for (auto _ : st) benchmark::DoNotOptimize(sample_processes_job(sampler));
}
BENCHMARK(BM_ProcessesSampleOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// 1000 processes over 150 names; every render shows 60 rows whose texts change.
void BM_ProcessesRender60Rows(benchmark::State& st) {
    World w;
    auto view = quiet_processes_view(w);
    const bool group = st.range(0) != 0;
    if (view->group_by_name() != group) view->on_group_by_name_click();
    uint32_t tick = 0;
    for (auto _ : st) {
        std::vector<ProcessSample> list;
        for (uint32_t i = 0; i < 1000; ++i)
            list.push_back({"process-name-" + std::to_string(i % 150), uint64_t(i + tick) * 4096 * 37, i + 1,
                            float((1000 - i + tick) % 1000) / 10.0f});
        ++tick;
        view->apply_process_list(std::move(list));
        view->render();
        flush(*view);
    }
}
BENCHMARK(BM_ProcessesRender60Rows)->Arg(0)->Arg(1)->ArgName("group")->Unit(benchmark::kMillisecond);

void BM_SummarySampleTick(benchmark::State& st) {
    World w;
    MonitorView view(*w.state, w.feed.get(), PopOutKind::Summary);
    view.resize(340, 700);
    view.show();
    ResourceSample s;
    s.cores = 8;
    s.mem_total = 16'000'000'000;
    for (int i = 0; i < 90; ++i) w.feed->push_resource_sample(s);
    QApplication::processEvents();
    uint64_t tick = 0;
    for (auto _ : st) {
        ++tick;
        s.cpu_percent = float(tick % 100);
        s.mem_used = 4'000'000'000 + tick * 1000;
        s.disk_read = double(tick % 50) * 100'000;
        s.disk_write = double(tick % 7) * 10'000;
        s.net_down = double(tick % 30) * 10'000;
        s.net_up = double(tick % 11) * 1'000;
        w.feed->push_resource_sample(s);
        view.render();  // what the feed's notify runs
        flush(view);
    }
}
BENCHMARK(BM_SummarySampleTick)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
