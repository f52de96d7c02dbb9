// The per-frame cost of objects going through portals: one portal's transporter with 100
// registered portalable objects, its hand-over pass plus the objects' late steps, timed directly
// (target: under 20 µs per frame for all 100). Measured with every object in front of the
// surface, and with one object crossing the pair each frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/primitives.h"
#include "portal/portal.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"
#include "portal/portalable_object.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Quendal::Luminarch::Portal;
using Quendal::Luminarch::PortalableObject;
using Quendal::Luminarch::PortalSurface;
using Quendal::Luminarch::PortalTransporter;

constexpr int kObjects = 100;

// The engine's own callbacks, opened up for timing.
struct TimedTransporter : PortalTransporter {
  void pass() { update(); }
};
struct TimedPortalable : PortalableObject {
  void late() { lateUpdate(); }
};

struct Pair {
  engine::World world;
  TimedTransporter* entry = nullptr;
  TimedTransporter* exit = nullptr;
  std::vector<TimedPortalable*> objects;

  Pair() {
    world.logger().setEnabled(false);  // no rigid bodies on the transporters: not timed here
    {
      engine::World::BuildScope scope(world);
      entry = &makePortal("A", {0, 0, 0}, Quaternion::euler(0, -90, 0));
      exit = &makePortal("B", {10, 0, 0}, Quaternion::euler(0, 90, 0));
    }
    entry->GetPortal()->OtherPortal = exit->GetPortal();
    exit->GetPortal()->OtherPortal = entry->GetPortal();
    for (int i = 0; i < kObjects; ++i) {
      engine::SceneObject& o = world.createObject("Object " + std::to_string(i));
      // In front of A, spread over its 1 × 1 m surface.
      o.transform().setPosition({0.2f + 0.001f * i, -0.45f + 0.009f * i, 0.3f});
      objects.push_back(&o.addComponent<TimedPortalable>());
    }
  }

  TimedTransporter& makePortal(const std::string& name, Vector3 at, Quaternion turn) {
    engine::SceneObject& o = world.createObject(name);
    o.transform().setPositionAndRotation(at, turn);
    o.addComponent<Portal>();
    world.createObject(name + " Surface", &o.transform()).addComponent<PortalSurface>();
    return world.createObject(name + " Transporter", &o.transform())
        .addComponent<TimedTransporter>();
  }

  void registerAll() {
    for (TimedPortalable* p : objects) entry->ExternalTriggerEnter(p->sceneObject(), true);
  }
  void frame() {
    entry->pass();
    exit->pass();
    for (TimedPortalable* p : objects) p->late();
  }
};

}  // namespace

namespace {

void hundredRegisteredObjects(benchmark::State& state) {
  Pair pair;
  pair.registerAll();
  if (pair.entry->portalableObjects.size() != kObjects) state.SkipWithError("not all registered");
  for (auto _ : state) pair.frame();
  state.counters["registered"] = static_cast<double>(pair.entry->portalableObjects.size());
}
BENCHMARK(hundredRegisteredObjects)->Unit(benchmark::kMicrosecond);

void hundredRegisteredOneCrossingEachFrame(benchmark::State& state) {
  Pair pair;
  pair.registerAll();
  std::size_t next = 0;
  int crossings = 0;
  for (auto _ : state) {
    // One object steps behind the surface it is registered at and is handed over.
    TimedPortalable& p = *pair.objects[next++ % kObjects];
    const bool atEntry = p._inPortal.get() == pair.entry->GetPortal();
    p.transform().setPosition(atEntry ? Vector3{-0.05f, 0, 0.3f} : Vector3{10.05f, 0, -0.3f});
    pair.frame();
    crossings += p._inPortal.get() == (atEntry ? pair.exit : pair.entry)->GetPortal() ? 1 : 0;
  }
  state.counters["crossings_per_frame"] =
      static_cast<double>(crossings) / static_cast<double>(state.iterations());
}
BENCHMARK(hundredRegisteredOneCrossingEachFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
