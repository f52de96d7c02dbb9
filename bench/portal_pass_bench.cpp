// The ceiling portal's per-camera pass in stereo with recursions 2, without the GPU's drawing:
// CPU time per eye from the renderer's start event to its finish event, measured in the open
// portal scene while the user looks up at the ceiling. Also the renderer's texture pool after
// ten minutes of simulated use.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/world.h"
#include "engine/render/render_texture_pool.h"
#include "portal/portal_renderer.h"
#include "portal_experience/portal_manager.h"
#include "scenes/build_list.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 72.0f;

// The default room and user come from the build's data root.
engine::Platform benchPlatform() {
  engine::Platform platform;
  platform.dataPath = MINDFUL_DATA_ROOT;
  return platform;
}

struct OpenPortal {
  engine::World world{benchPlatform()};
  Quendal::Luminarch::PortalRenderer* renderer = nullptr;
  Clock::time_point started;
  double passSeconds = 0;
  int passes = 0;

  OpenPortal() {
    scenes::registerBuildList(world.scenes());
    world.loadSceneNow(world.scenes().indexOf("portal"));
    std::vector<Quendal::Luminarch::PortalRenderer*> renderers;
    world.findObjectsOfType(renderers);
    renderer = renderers.at(0);
    renderer->onStartRendering.addListener([this] { started = Clock::now(); });
    renderer->onFinishedRendering.addListener([this] {
      passSeconds += std::chrono::duration<double>(Clock::now() - started).count();
      ++passes;
    });
    // Until the portal is open; the default user looks up at it until 20 s.
    while (!PortalManager::statics(world).portal_opened) world.step(kFrame);
    for (int i = 0; i < 72; ++i) world.step(kFrame);
  }
};

void portalPassPerEye(benchmark::State& state) {
  OpenPortal scene;
  for (auto _ : state) {
    const double before = scene.passSeconds;
    scene.world.step(kFrame);
    state.SetIterationTime((scene.passSeconds - before) / 2);  // two eyes per pass
  }
  state.counters["passes_per_frame"] =
      static_cast<double>(scene.passes) / static_cast<double>(scene.world.time().frameCount());
}
BENCHMARK(portalPassPerEye)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

void texturePoolAfterTenMinutes(benchmark::State& state) {
  for (auto _ : state) {
    OpenPortal scene;
    while (scene.world.time().timeAsDouble() < 600) scene.world.step(kFrame);
    state.counters["pooled_portal_textures"] =
        static_cast<double>(scene.renderer->_pooledTextures.size());
    state.counters["engine_temporary_textures"] =
        static_cast<double>(scene.world.service<engine::RenderTexturePool>().size());
  }
}
BENCHMARK(texturePoolAfterTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
