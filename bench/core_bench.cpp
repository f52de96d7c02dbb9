// Cost of the frame loop itself: an empty frame, and a frame of 1,000 components whose per-frame
// call does a little arithmetic. Reported as ns per component per frame, beside a plain loop of
// virtual calls over the same objects. And tearing down: 100,000 siblings of one parent destroyed
// one by one, beside as many objects at the root.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/world.h"

namespace {

class Spinner : public engine::Component {
 public:
  float angle = 0;
  float speed = 1;

  // Public here so the reference loop can call it the plain way (built without devirtualisation,
  // so that loop makes the same indirect call the engine's does).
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

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The engine's frame and, in the same iteration, one virtual call on each of the same objects.
void frameBesidePlainLoop(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  std::vector<Spinner*> spinners;
  for (int i = 0; i < count; ++i) {
    auto& s = world.createObject("spinner").addComponent<Spinner>();
    s.speed = static_cast<float>(i % 7);
    spinners.push_back(&s);
  }
  world.step(1.0f / 72.0f);
  double engineSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    world.step(1.0f / 72.0f);
    engineSeconds += secondsSince(start);
    start = Clock::now();
    for (Spinner* s : spinners) s->update();
    benchmark::ClobberMemory();
    plainSeconds += secondsSince(start);
  }
  const double calls = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["engine_ns_per_component"] = engineSeconds * 1e9 / calls;
  state.counters["plain_ns_per_component"] = plainSeconds * 1e9 / calls;
  state.counters["engine_over_plain"] = engineSeconds / plainSeconds;
}
BENCHMARK(frameBesidePlainLoop)->Arg(100)->Arg(1000)->Arg(10000);

// Seconds to destroy `count` objects one by one (each asked for, then one frame carries them out),
// all children of one parent or all at the root.
double destroyEach(int count, bool siblings) {
  engine::World world;
  engine::Transform* parent = siblings ? &world.createObject("parent").transform() : nullptr;
  std::vector<engine::SceneObject*> objects;
  objects.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) objects.push_back(&world.createObject("child", parent));
  world.step(1.0f / 72.0f);
  const auto start = Clock::now();
  for (engine::SceneObject* o : objects) world.destroy(*o);
  world.step(1.0f / 72.0f);
  return secondsSince(start);
}

void destroySiblingsBesideRoot(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  double siblings = 0, root = 0;
  for (auto _ : state) {
    siblings += destroyEach(count, true);
    root += destroyEach(count, false);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["siblings_ms"] = siblings * 1e3 / n;
  state.counters["root_ms"] = root * 1e3 / n;
  state.counters["siblings_over_root"] = siblings / root;
}
BENCHMARK(destroySiblingsBesideRoot)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
