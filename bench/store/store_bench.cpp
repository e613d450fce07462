// Reading, writing and saving a store of realistic and of large size.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "model/store_file.h"

namespace {

using namespace korvid;

// `workspaces` workspaces of six panes each, with notes, folders and rectangles.
StoreData make_store(int workspaces) {
    StoreData d;
    PersistedWorkspaces pw;
    for (int i = 0; i < workspaces; ++i) {
        Workspace w;
        // The offset gives ids of equal length, w1000000 for i = 0 and w1000999 for i = 999, so id
        // length doesn't vary with the store's size.
        w.id = "w" + std::to_string(1000000 + i);
        w.name = "Workspace " + std::to_string(i);
        w.window_id = i % 3 ? "main" : "w2";
        w.folder = "/home/user/projects/project-" + std::to_string(i);
        w.split = 0.5;
        for (int j = 0; j < 6; ++j) {
            Pane p;
            // Pane ids must be unique across the whole store because pane_cwds is keyed by them.
            // Ten numbers are set aside per workspace and six used: i = 2, j = 3 gives p23, and
            // workspace 3 starts at p30.
            p.id = "p" + std::to_string(i * 10 + j);
            p.name = "pane " + std::to_string(j);
            p.note = std::string(200, 'n');
            p.color = static_cast<PaneColor>(j % 8);
            d.pane_cwds[p.id] = w.folder + "/src/module-" + std::to_string(j);
            w.panes.push_back(p);
        }
        w.active_pane_id = w.panes.front().id;
        pw.workspaces.push_back(w);
    }
    // Each id must name a workspace of that window: i = 1 has 1 % 3 = 1, so it is in main, and i =
    // 0 is in w2. Both exist only when at least two workspaces are made.
    pw.active_by_window = {{"main", "w1000001"}, {"w2", "w1000000"}};
    d.workspaces = pw;
    d.window_bounds["main"] = {10, 20, 1280, 800, false};
    d.widget_bounds["Cpu"] = {100, 100, 420, 300, false};
    return d;
}

void BM_to_json(benchmark::State& state) {
    const StoreData d = make_store(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = StoreData::to_json(d);
        // The store never changes, so the last size holds for every iteration and can be
        // multiplied by their number below.
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_to_json)->Arg(10)->Arg(1000);

void BM_from_json(benchmark::State& state) {
    // Serialised once before the loop, so only the parsing is timed.
    const std::string text = StoreData::to_json(make_store(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto d = StoreData::from_json(text);
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_from_json)->Arg(10)->Arg(1000);

// One whole save: serialise, write, fsync, rename, sync the folder.
void BM_write_store(benchmark::State& state) {
    QTemporaryDir dir;
    const StoreData d = make_store(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Every iteration saves into the same folder, so saves after the first meet the store left
        // by the one before.
        Status st = write_store(dir.path().toStdString(), d);
        if (!st.ok()) state.SkipWithError(st.error().format_chain().c_str());
    }
}
BENCHMARK(BM_write_store)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
