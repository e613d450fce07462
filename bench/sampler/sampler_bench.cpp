// Cost of the statistics work on this machine: one resource sample (CPU,
// memory, disks, interfaces), one process-list refresh, and the row computation
// the processes window does at every render.
#include <benchmark/benchmark.h>

#include "resources/process_list.h"
#include "resources/sampler.h"

namespace {

void BM_ResourceSample(benchmark::State& state) {
    korvid::Sampler sampler;
    for (auto _ : state) benchmark::DoNotOptimize(sampler.sample());
}
BENCHMARK(BM_ResourceSample)->Unit(benchmark::kMillisecond);

void BM_ProcessRefresh(benchmark::State& state) {
    korvid::Sampler sampler;
    size_t processes = 0;
    for (auto _ : state) {
        auto list = sampler.sample_processes();
        processes = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["processes"] = double(processes);
}
BENCHMARK(BM_ProcessRefresh)->Unit(benchmark::kMillisecond);

// A large desktop's list: 1000 processes over 150 names.
std::vector<korvid::ProcessSample> synthetic_processes() {
    std::vector<korvid::ProcessSample> list;
    for (uint32_t i = 0; i < 1000; ++i)
        list.push_back({"process-name-" + std::to_string(i % 150), uint64_t(i) * 4096 * 37, i + 1,
                        float(1000 - i) / 10.0f});
    return list;
}

void BM_VisibleRows(benchmark::State& state) {
    const auto list = synthetic_processes();
    const bool group = state.range(0) != 0;
    const char* filter = state.range(1) != 0 ? "name-1" : "";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            korvid::visible_process_rows(list, filter, korvid::ProcessSort::Memory, group));
}
BENCHMARK(BM_VisibleRows)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"group", "filter"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
