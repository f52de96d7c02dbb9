// The tunnel of light, headless and without drawing, at 72 simulated frames per second from the
// start to the end of its sequence (the flight through the tunnel, the meadow and the figure):
// how many times faster than real time it runs on one core.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/world.h"
#include "scenes/build_list.h"
#include "scenes/run_report.h"

namespace {

engine::Platform benchPlatform() {
  engine::Platform platform;
  platform.dataPath = MINDFUL_DATA_ROOT;
  return platform;
}

void tunnelScene(benchmark::State& state) {
  double wall = 0, game = 0;
  long frames = 0;
  for (auto _ : state) {
    engine::World world(benchPlatform());
    scenes::registerBuildList(world.scenes());
    world.loadSceneNow(world.scenes().indexOf("tunnel"));
    const auto& report = world.service<scenes::RunReport>();
    const auto start = std::chrono::steady_clock::now();
    while (!report.runEnded() && world.time().timeAsDouble() < report.naturalSeconds) {
      world.step(1.0f / 72.0f);
      ++frames;
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    game += world.time().timeAsDouble();
  }
  state.counters["x_real_time"] = game / wall;
  state.counters["us_per_frame"] = wall * 1e6 / static_cast<double>(frames);
  state.counters["game_seconds"] = game / static_cast<double>(state.iterations());
}
BENCHMARK(tunnelScene)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
