// The portal lab drawn for real with its default user: through portal A the other side of the
// pair shows (the beacon in front of B), in each eye; and walking through A is seamless, the
// view a frame before the crossing (through the near-plane cover) all but the view a frame
// after it (directly, out of B).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/image.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "portal/transform_through_portal.h"
#include "scenes/build_list.h"
#include "scenes/lab_reporter.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/gl_context.h"
#include "tests/support/test_platform.h"

namespace scenes {
namespace {

using engine::Color;
using engine::StereoEye;
using engine::Vector3;

class LabOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    renderer =
        engine::GlRenderer::createHeadless(world, error, test_support::kSize, test_support::kSize);
    ASSERT_NE(renderer, nullptr) << error;
    registerBuildList(world.scenes());
    world.loadSceneNow(world.scenes().indexOf("lab"));
    camera = engine::Camera::main(world);
    ASSERT_NE(camera, nullptr);
    // Views the size of the small display: the software rasterizer draws the whole run.
    std::vector<Quendal::Luminarch::PortalRenderer*> portals;
    world.findObjectsOfType(portals);
    ASSERT_EQ(portals.size(), 1u);
    portals[0]->textureSize = {test_support::kSize, test_support::kSize};
  }
  void TearDown() override { renderer.reset(); }

  engine::Image eye(StereoEye which) const {
    engine::Image image;
    EXPECT_TRUE(renderer->readEye(which, image));
    return image;
  }
  static int distance(engine::Color32 a, engine::Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
  }

  engine::World world{test_support::testPlatform()};
  std::unique_ptr<engine::GlRenderer> renderer;
  engine::Camera* camera = nullptr;
};

TEST_F(LabOnScreen, ThroughPortalAEachEyeSeesTheBeaconInFrontOfB) {
  test_support::stepUntilTime(world, 5.6);  // standing 2.5 m from A, facing it
  const auto* a = world.find("PortalA")->getComponent<Quendal::Luminarch::Portal>();
  const auto* beacon = world.find("Beacon");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(beacon, nullptr);
  // Where the beacon seems to be, seen through A: B's side mapped back to A's.
  const Vector3 seen = Quendal::Luminarch::TransformThroughPortal::point(
      a->OtherPortal->PortalSurface->transform(), a->PortalSurface->transform(),
      beacon->transform().position());
  for (const StereoEye which : {StereoEye::Left, StereoEye::Right}) {
    SCOPED_TRACE(static_cast<int>(which));
    const engine::Image image = eye(which);
    const Vector3 v = camera->worldToViewportPoint(seen, which);
    const int x = static_cast<int>(v.x * test_support::kSize);
    const int y = static_cast<int>(v.y * test_support::kSize);
    EXPECT_TRUE(test_support::pixelIs(image, x, y, {0.1f, 0.9f, 0.3f, 1}, 12));
    // Beside A, the wall it hangs on: not the other side.
    EXPECT_FALSE(test_support::pixelIs(image, 4, y, {0.1f, 0.9f, 0.3f, 1}, 60));
  }
}

TEST_F(LabOnScreen, WalkingThroughAIsSeamless) {
  std::vector<LabReporter*> reporters;
  world.findObjectsOfType(reporters);
  ASSERT_EQ(reporters.size(), 1u);
  // The head reaches A's surface at 7.99 s: two frames before and two after.
  test_support::stepUntilTime(world, 7.99 - 2.0 / 72);
  ASSERT_TRUE(reporters[0]->teleports().empty() ||
              reporters[0]->teleports().back().object != "CenterEyeAnchor");
  const engine::Image before = eye(StereoEye::Left);
  test_support::stepUntilTime(world, 7.99 + 2.0 / 72);
  ASSERT_FALSE(reporters[0]->teleports().empty());
  ASSERT_EQ(reporters[0]->teleports().back().object, "CenterEyeAnchor");
  const engine::Image after = eye(StereoEye::Left);
  // Four frames apart the user has moved 5 cm: the same room, nearly pixel for pixel.
  int far = 0;
  for (int y = 4; y < test_support::kSize - 4; y += 4) {
    for (int x = 4; x < test_support::kSize - 4; x += 4) {
      if (distance(before.at(x, y), after.at(x, y)) > 40) ++far;
    }
  }
  EXPECT_LE(far, 12) << "of 196 probes";
}

}  // namespace
}  // namespace scenes
