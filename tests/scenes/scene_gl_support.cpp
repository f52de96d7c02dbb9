/*
 * Loads a scene into the fixture's world, steps it undrawn to just before the wanted time, draws
 * one frame and reads the left eye. The sampling helpers then turn a pixel into a colour and a
 * printable text.
 */
#include "tests/scenes/scene_gl_support.h"

#include <cstdio>

#include "engine/render/gl/gl_render_backend.h"
#include "scenes/build_list.h"
#include "tests/support/frame_stepper.h"

namespace scenes::test {

void SceneGlTest::load(const std::string& scene) {
  std::string error;
  renderer = engine::GlRenderer::createHeadless(world, error, kEye, kEye);
  // ASSERT leaves only load; the test body goes on, with leftEyeAt giving an empty image and at a
  // default colour.
  ASSERT_NE(renderer, nullptr) << "EGL gave no headless OpenGL context: " << error;
  registerBuildList(world.scenes());
  world.loadSceneNow(world.scenes().indexOf(scene));
}

engine::Image SceneGlTest::leftEyeAt(double t) {
  engine::Image image;
  if (!renderer) return image;
  renderer->backend()->setDrawing(false);
  test_support::stepUntilTime(world, t - test_support::kFrame);
  renderer->backend()->setDrawing(true);
  world.step(test_support::kFrame);
  EXPECT_TRUE(renderer->readEye(engine::StereoEye::Left, image));
  return image;
}

engine::Color SceneGlTest::at(const engine::Image& image, float u, float v) {
  if (image.empty()) return {};
  // Scaling by width - 1 keeps u = 1 inside the image: for 128 pixels it gives 127, and 0.5 gives
  // 63.
  const int x = static_cast<int>(u * static_cast<float>(image.width - 1));
  const int y = static_cast<int>(v * static_cast<float>(image.height - 1));
  return engine::toColor(image.at(x, y));
}

std::string SceneGlTest::text(engine::Color c) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", static_cast<double>(c.r),
                static_cast<double>(c.g), static_cast<double>(c.b));
  return buffer;
}

void SceneGlTest::TearDown() {
  // A logged OpenGL error fails the test even when its pixels passed.
  EXPECT_FALSE(log.containsSubstring("OpenGL error"));
  renderer.reset();
}

}  // namespace scenes::test
