// Physics costs: ray casts in a furnished room of 50 box colliders (time per cast), and a pile
// of 200 rigid bodies falling onto a floor for 10 s of game time (time per physics step, bodies
// settling and falling asleep included). Counters read in seconds: "1.2u" is 1.2 us.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace {

using engine::Vector3;

constexpr float kFrame = 1.0f / 72.0f;

// Small deterministic generator, so every run casts the same rays.
class Lcg {
 public:
  float next01() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(state_ >> 40) / static_cast<float>(1u << 24);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next01(); }

 private:
  std::uint64_t state_ = 12345;
};

void addBox(engine::World& world, const Vector3& position, const Vector3& size) {
  engine::SceneObject& o = world.createObject("box");
  o.transform().setPosition(position);
  o.addComponent<engine::BoxCollider>().setSize(size);
}

// A 20 x 4 x 20 room: floor, ceiling, four walls and 44 pieces of furniture.
void buildRoom(engine::World& world) {
  addBox(world, {0, -0.5f, 0}, {20, 1, 20});
  addBox(world, {0, 4.5f, 0}, {20, 1, 20});
  addBox(world, {-10.5f, 2, 0}, {1, 4, 20});
  addBox(world, {10.5f, 2, 0}, {1, 4, 20});
  addBox(world, {0, 2, -10.5f}, {20, 4, 1});
  addBox(world, {0, 2, 10.5f}, {20, 4, 1});
  Lcg rng;
  for (int i = 0; i < 44; ++i) {
    const Vector3 size{rng.range(0.3f, 1.5f), rng.range(0.3f, 2.0f), rng.range(0.3f, 1.5f)};
    addBox(world, {rng.range(-9, 9), size.y * 0.5f, rng.range(-9, 9)}, size);
  }
}

void raycastRoom(benchmark::State& state) {
  engine::World world;
  auto& physics = world.service<engine::Physics>();
  buildRoom(world);
  world.step(kFrame);

  constexpr int kCasts = 1000;
  std::vector<Vector3> origins, directions;
  Lcg rng;
  for (int i = 0; i < kCasts; ++i) {
    origins.push_back({rng.range(-9, 9), rng.range(0.2f, 3.8f), rng.range(-9, 9)});
    directions.push_back({rng.range(-1, 1), rng.range(-1, 1), rng.range(-1, 1)});
  }
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCasts; ++i) {
      engine::RaycastHit hit;
      if (physics.raycast(origins[static_cast<std::size_t>(i)],
                          directions[static_cast<std::size_t>(i)], hit)) {
        ++hits;
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["per_cast"] =
      benchmark::Counter(static_cast<double>(kCasts) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["hit_ratio"] =
      static_cast<double>(hits) /
      (static_cast<double>(kCasts) * static_cast<double>(state.iterations()));
}
BENCHMARK(raycastRoom)->Unit(benchmark::kMicrosecond);

// 200 boxes and balls in five loose layers over a floor, dropped together.
void buildPile(engine::World& world) {
  addBox(world, {0, -0.5f, 0}, {40, 1, 40});
  int n = 0;
  for (int layer = 0; layer < 5; ++layer) {
    for (int x = 0; x < 8; ++x) {
      for (int z = 0; z < 5; ++z, ++n) {
        engine::SceneObject& o = world.createObject("body");
        const float jitter = 0.05f * static_cast<float>((n * 7) % 5);
        o.transform().setPosition({static_cast<float>(x) * 1.1f + jitter,
                                   1.0f + static_cast<float>(layer) * 1.2f,
                                   static_cast<float>(z) * 1.1f - jitter});
        if (n % 2 == 0) {
          o.addComponent<engine::BoxCollider>();
        } else {
          o.addComponent<engine::SphereCollider>();
        }
        o.addComponent<engine::Rigidbody>();
      }
    }
  }
}

void fallingBodies(benchmark::State& state) {
  constexpr int kFrames = 720;  // 10 s: 500 physics steps
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto world = std::make_unique<engine::World>();
      world->service<engine::Physics>();
      buildPile(*world);
      state.ResumeTiming();
      for (int i = 0; i < kFrames; ++i) world->step(kFrame);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["per_step"] =
      benchmark::Counter(500.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(fallingBodies)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
