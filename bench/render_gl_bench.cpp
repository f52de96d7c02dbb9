// Frame time of the GL back end on the headless context: a room of boxes, a lit sphere and a
// portal surface, drawn in stereo for the simulated headset into two 512 x 512 eye buffers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/stereo_room.h"
#include "engine/core/world.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/gl_renderer.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 72.0f;
constexpr int kEyeSize = 512;

struct Scene {
  World world;
  std::unique_ptr<GlRenderer> renderer;

  // Two portal views (one per eye) drawn each frame by their own cameras when `liveViews`.
  bool build(bool liveViews, std::string& error) {
    renderer = GlRenderer::createHeadless(world, error, kEyeSize, kEyeSize);
    if (!renderer) return false;
    bench::startHeadset(world);
    bench::buildStereoRoom(world, liveViews, kEyeSize);
    world.step(kFrame);  // programs compiled and meshes uploaded outside the timing
    renderer->finish();
    return true;
  }
};

void stereoFrame(benchmark::State& state, bool liveViews) {
  Scene scene;
  std::string error;
  if (!scene.build(liveViews, error)) {
    state.SkipWithError(("no headless OpenGL context: " + error).c_str());
    return;
  }
  for (auto _ : state) {
    scene.world.step(kFrame);
    scene.renderer->finish();
  }
  const GlRenderBackend::Stats& stats = scene.renderer->backend()->stats();
  state.counters["passes"] = stats.passes;
  state.counters["draws"] = stats.drawCalls;
  state.SetLabel(scene.renderer->rendererName());
}

void BM_StereoRoomFrame(benchmark::State& state) { stereoFrame(state, false); }
void BM_StereoRoomFrameWithPortalViews(benchmark::State& state) { stereoFrame(state, true); }

BENCHMARK(BM_StereoRoomFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StereoRoomFrameWithPortalViews)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
