// Cost of the clock: 10,000 timers, and 10,000 transitions stepped through their frames.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/engine.hpp"
#include "engine/log.hpp"

using namespace engine;

namespace {

// Measures how fast engine time passes with many things pending, without drawing. The timer
// benchmark drives a bare Scheduler, made afresh in each iteration; the transition benchmark
// builds one Engine from this config and reuses its rectangles throughout.
EngineConfig config() {
  EngineConfig c;
  c.resourceDir = std::filesystem::temp_directory_path();
  c.documentsDir = std::filesystem::temp_directory_path() / "zintara-bench-docs";
  c.epoch = 0;
  return c;
}

void BM_TenThousandTimers(benchmark::State& state) {
  for (auto _ : state) {
    Scheduler s;
    int fired = 0;
    // Delays run from 0 to 999 ms with ten timers on each: i = 5, 1005 and so on up to 9005 all
    // wait 5 ms.
    for (int i = 0; i < 10000; ++i) s.after(i % 1000, [&] { ++fired; });
    // Two seconds in microseconds, past the longest delay.
    s.advanceTo(2'000'000);
    benchmark::DoNotOptimize(fired);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandTimers)->Unit(benchmark::kMillisecond);

void BM_TenThousandTransitions(benchmark::State& state) {
  log::setQuiet(true);
  Engine e(config());
  std::vector<std::shared_ptr<Rect>> objs;
  for (int i = 0; i < 10000; ++i) objs.push_back(e.display().newRect(nullptr, 0, 0, 1, 1));
  for (auto _ : state) {
    for (auto& o : objs) e.transitions().to(o, {.time = 500, .x = 100, .alpha = 0.5});
    e.advanceBy(500);  // 30 frames, then every completion
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandTransitions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
