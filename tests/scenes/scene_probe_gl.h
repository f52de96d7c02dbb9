// What the GPU checks of whole scenes share: a scene of the build list loaded on the headless GL
// context with the build's data, stepped without drawing (as the player does between snapshots)
// and drawn when asked, and world points found in an eye's picture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/image.h"
#include "scenes/build_list.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_platform.h"

namespace scenes::test {

class SceneProbeGlTest : public ::testing::Test {
 protected:
  static constexpr int kEye = 256;

  void load(const std::string& scene) {
    std::string error;
    renderer = engine::GlRenderer::createHeadless(world, error, kEye, kEye);
    ASSERT_NE(renderer, nullptr) << "EGL gave no headless OpenGL context: " << error;
    registerBuildList(world.scenes());
    world.loadSceneNow(world.scenes().indexOf(scene));
    renderer->backend()->setDrawing(false);
  }
  void TearDown() override { renderer.reset(); }

  // Steps without drawing until `t`, then draws `drawn` frames more.
  void runUntil(double t, int drawn = 1) {
    renderer->backend()->setDrawing(false);
    test_support::stepUntilTime(world, t);
    renderer->backend()->setDrawing(true);
    test_support::stepFrames(world, drawn);
    renderer->backend()->setDrawing(false);
  }
  engine::Image eye(engine::StereoEye which = engine::StereoEye::Left) {
    engine::Image image;
    EXPECT_TRUE(renderer->readEye(which, image));
    return image;
  }
  // The pixel of the left eye's picture where a world point shows, if it is in view.
  std::optional<std::pair<int, int>> pixelOf(engine::Vector3 p) {
    engine::Camera* camera = engine::Camera::main(world);
    if (camera == nullptr) return std::nullopt;
    const engine::Matrix4x4 viewProjection =
        camera->stereoProjectionMatrix(engine::StereoEye::Left) *
        camera->stereoViewMatrix(engine::StereoEye::Left);
    const engine::Vector3 ndc = viewProjection.multiplyPoint(p);
    const int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * kEye);
    const int y = static_cast<int>((ndc.y * 0.5f + 0.5f) * kEye);
    if (x < 0 || y < 0 || x >= kEye || y >= kEye || ndc.z < -1 || ndc.z > 1) return std::nullopt;
    return std::pair{x, y};
  }
  static float luminance(engine::Color32 c) { return (c.r + c.g + c.b) / (3.0f * 255); }

  test_support::QuietWorld world{test_support::testPlatform()};
  std::unique_ptr<engine::GlRenderer> renderer;
};

}  // namespace scenes::test
