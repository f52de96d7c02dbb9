// Cost of the frame loop itself: an empty frame, and a frame of 1,000 components whose per-frame
// call does a little arithmetic. Reported as ns per component per frame.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

class Spinner : public engine::Component {
 public:
  float angle = 0;
  float speed = 1;

 protected:
  void update() override {
    angle += speed * world().time().deltaTime();
    if (angle > 360.0f) angle -= 360.0f;
  }
};

void emptyFrame(benchmark::State& state) {
  engine::World world;
  for (auto _ : state) world.step(1.0f / 72.0f);
}
BENCHMARK(emptyFrame);

void frameWithComponents(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  for (int i = 0; i < count; ++i) {
    world.createObject("spinner").addComponent<Spinner>().speed = static_cast<float>(i % 7);
  }
  world.step(1.0f / 72.0f);  // first frame: start callbacks
  for (auto _ : state) world.step(1.0f / 72.0f);
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(frameWithComponents)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
