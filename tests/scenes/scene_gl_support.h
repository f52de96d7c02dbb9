// What the scenes' GPU tests share: a scene of the build list run headless on the GL back end
// with its default user, drawing only the frames a test looks at, and the eyes read back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/image.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_platform.h"

namespace scenes::test {

class SceneGlTest : public ::testing::Test {
 protected:
  static constexpr int kEye = 128;

  // Builds the scene of that name on a headless GL context.
  void load(const std::string& scene);
  // Runs to game time t, drawing only the last frame; the left eye then.
  engine::Image leftEyeAt(double t);
  // The pixel at viewport coordinates (0..1 from the bottom left).
  static engine::Color at(const engine::Image& image, float u, float v);
  static std::string text(engine::Color c);
  void TearDown() override;

  test_support::QuietWorld world{test_support::testPlatform()};
  engine::LogCapture log{world.logger()};
  std::unique_ptr<engine::GlRenderer> renderer;
};

}  // namespace scenes::test
