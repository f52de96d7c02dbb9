/*
 * Builds a world on the GL back end and keeps drawing off while it steps, switching it on for the
 * single frame that is read back. Successive reads advance the same world, so a test asks for its
 * times in rising order.
 */
#include "tests/scenes/scene_gl_run.h"

#include "engine/render/gl/gl_render_backend.h"
#include "scenes/build_list.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/test_platform.h"

namespace scenes_test {

GlSceneRun::GlSceneRun(const std::string& scene) {
  engine::Platform platform = test_support::testPlatform();
  // Set before the world is constructed from this platform.
  platform.drawing = engine::DrawingBackend::Gl;
  world_ = std::make_unique<engine::World>(platform);
  std::string error;
  // The renderer goes in before the scene is built, so the scene's textures live on it.
  renderer_ = engine::GlRenderer::createHeadless(*world_, error, kEye, kEye);
  EXPECT_NE(renderer_, nullptr) << "EGL gave no headless OpenGL context: " << error;
  // A constructor cannot use ASSERT, so the run stays without a scene and eyeAt returns an empty
  // image.
  if (!renderer_) return;
  renderer_->backend()->setDrawing(false);
  scenes::registerBuildList(world_->scenes());
  world_->loadSceneNow(world_->scenes().indexOf(scene));
}

GlSceneRun::~GlSceneRun() {
  renderer_.reset();  // before the world
  world_.reset();
}

engine::Image GlSceneRun::eyeAt(double t, engine::StereoEye eye) {
  engine::Image image;
  if (!renderer_) return image;
  const float dt = test_support::kFrame;
  // Stops one frame short, so the drawn step below lands on t.
  test_support::stepUntilTime(*world_, t - dt, dt);
  renderer_->backend()->setDrawing(true);
  world_->step(dt);
  renderer_->backend()->setDrawing(false);
  EXPECT_TRUE(renderer_->readEye(eye, image));
  return image;
}

engine::Color32 topDown(const engine::Image& image, int x, int y) {
  // Image rows count from the bottom: in a 128-pixel image, y = 0 reads row 127.
  return image.at(x, image.height - 1 - y);
}

int countIn(const engine::Image& image, int x0, int y0, int x1, int y1,
            bool (*test)(engine::Color32)) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) n += test(topDown(image, x, y)) ? 1 : 0;
  }
  return n;
}

std::string describe(engine::Color32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace scenes_test
