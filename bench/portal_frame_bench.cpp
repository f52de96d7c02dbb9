// Drawing cost on the headless GL context against the fill limit, measured in one run: the
// portal visit's frame once the portal is open, and the lit bench room, each beside a bare fill
// (a clear and one unlit full-screen quad) of the same two 512 x 512 eye buffers, and that fill
// through the visit's post-processing (what the look costs by itself). Prints the
// milliseconds per frame (median of several rounds, the GPU waited for) and the ratios. The
// software rasterizer spreads over LP_NUM_THREADS threads (all cores unless set); on a busy
// machine LP_NUM_THREADS=1 gives steadier ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/stereo_room.h"
#include "engine/render/camera_pipeline_settings.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/image.h"
#include "portal_experience/portal_manager.h"
#include "scenes/build_list.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 72.0f;
constexpr int kEyeSize = 512;
constexpr int kRounds = 7;
constexpr int kFramesPerRound = 20;

engine::Platform benchPlatform() {
  engine::Platform platform;
  platform.dataPath = MINDFUL_DATA_ROOT;
  platform.drawing = engine::DrawingBackend::Gl;
  return platform;
}

struct Figure {
  double ms = 0;
  int passes = 0;
  int draws = 0;
};

// Milliseconds per frame, the median round's.
Figure measure(engine::World& world, engine::GlRenderer& renderer) {
  for (int i = 0; i < 5; ++i) world.step(kFrame);  // programs compiled, meshes uploaded
  renderer.finish();
  std::vector<double> rounds;
  for (int r = 0; r < kRounds; ++r) {
    const auto start = Clock::now();
    for (int i = 0; i < kFramesPerRound; ++i) {
      world.step(kFrame);
      renderer.finish();
    }
    rounds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                     kFramesPerRound);
  }
  std::sort(rounds.begin(), rounds.end());
  const auto& stats = renderer.backend()->stats();
  return {rounds[rounds.size() / 2], stats.passes, stats.drawCalls};
}

std::unique_ptr<engine::GlRenderer> headless(engine::World& world) {
  std::string error;
  auto renderer = engine::GlRenderer::createHeadless(world, error, kEyeSize, kEyeSize);
  if (!renderer) std::fprintf(stderr, "no headless OpenGL context: %s\n", error.c_str());
  return renderer;
}

// A clear and one unlit quad over the whole view of each eye; `postProcessed`: through the
// visit's post-processing (high range, bloom, tone mapping), what its look costs by itself.
bool bareFill(Figure& out, std::string& renderer, bool postProcessed = false) {
  engine::World world(benchPlatform());
  auto gl = headless(world);
  if (!gl) return false;
  bench::startHeadset(world);
  engine::Mesh& quad = engine::createQuadMesh(world, 20, 20);
  bench::benchObject(world, "Fill", quad,
                     bench::benchMaterial(world, "Unlit/Color", {0.3f, 0.6f, 0.9f, 1}),
                     {0, 1.6f, -1.5f});
  engine::Camera& head = bench::benchHead(world);
  if (postProcessed) {
    auto& post = head.sceneObject().addComponent<engine::CameraPipelineSettings>();
    post.setRenderPostProcessing(true);
    post.setToneMapping(engine::ToneMapping::Clamp);
    post.setBloomThreshold(1.4f);
    post.setBloomIntensity(0.5f);
  }
  out = measure(world, *gl);
  renderer = gl->rendererName();
  // The quad must cover the eyes edge to edge, or the reference would be too cheap.
  engine::Image image;
  if (!gl->readEye(engine::StereoEye::Left, image)) return false;
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{image.width - 1, image.height - 1},
                             std::pair{image.width / 2, image.height / 2}}) {
    if (image.at(x, y).b < 200) {
      std::fprintf(stderr, "the fill leaves pixel (%d, %d) uncovered\n", x, y);
      return false;
    }
  }
  return true;
}

// `cpu`: the same frames with the GPU's drawing skipped, the simulation's and submission's share.
bool openPortal(Figure& out, Figure& cpu) {
  engine::World world(benchPlatform());
  auto gl = headless(world);
  if (!gl) return false;
  scenes::registerBuildList(world.scenes());
  world.loadSceneNow(world.scenes().indexOf("portal"));
  // Nothing drawn until the portal is open (the default user looks up at it until 20 s).
  gl->backend()->setDrawing(false);
  while (!PortalManager::statics(world).portal_opened) world.step(kFrame);
  for (int i = 0; i < 72; ++i) world.step(kFrame);
  cpu = measure(world, *gl);
  gl->backend()->setDrawing(true);
  out = measure(world, *gl);
  return true;
}

bool litRoom(Figure& out) {
  engine::World world(benchPlatform());
  auto gl = headless(world);
  if (!gl) return false;
  bench::startHeadset(world);
  bench::buildStereoRoom(world, true, kEyeSize);
  out = measure(world, *gl);
  return true;
}

void print(const char* name, const Figure& f, const Figure& fill) {
  std::printf("%-34s %8.2f ms  %5.1f x fill  (%d passes, %d draws)\n", name, f.ms, f.ms / fill.ms,
              f.passes, f.draws);
}

}  // namespace

int main() {
  Figure fill, postFill, portal, portalCpu, room;
  std::string renderer;
  if (!bareFill(fill, renderer) || !bareFill(postFill, renderer, true) ||
      !openPortal(portal, portalCpu) || !litRoom(room)) {
    return 1;
  }
  std::printf("%s, 2 eyes of %d x %d, median of %d rounds of %d frames\n", renderer.c_str(),
              kEyeSize, kEyeSize, kRounds, kFramesPerRound);
  print("bare fill (clear + full quad)", fill, fill);
  print("  post-processed as the visit", postFill, fill);
  print("open portal frame (target <= 6x)", portal, fill);
  print("  of which without drawing", portalCpu, fill);
  print("bench room, lit, two portal views", room, fill);
  return 0;
}
