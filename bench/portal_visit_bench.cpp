// The whole ceiling portal visit, headless and without drawing, at 72 simulated frames per
// second: how many times faster than real time it runs on one core.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/world.h"
#include "scenes/build_list.h"

namespace {

constexpr double kVisitSeconds = 300;

// The default room and user come from the build's data root.
engine::Platform benchPlatform() {
  engine::Platform platform;
  platform.dataPath = MINDFUL_DATA_ROOT;
  return platform;
}

void portalVisit(benchmark::State& state) {
  double wall = 0;
  for (auto _ : state) {
    engine::World world(benchPlatform());
    scenes::registerBuildList(world.scenes());
    world.loadSceneNow(world.scenes().indexOf("portal"));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < static_cast<int>(kVisitSeconds * 72); ++i) world.step(1.0f / 72.0f);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["x_real_time"] = kVisitSeconds * static_cast<double>(state.iterations()) / wall;
  state.counters["us_per_frame"] =
      wall * 1e6 / (kVisitSeconds * 72 * static_cast<double>(state.iterations()));
}
BENCHMARK(portalVisit)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
