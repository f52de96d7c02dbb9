// Level keeping: on the first frame the object is set upright and the headset recentres; each
// frame it eases toward the rotation with its yaw alone.
#include "exercises/demo/hold_y.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "tests/support/headset.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Quaternion;
using test_support::sameRotation;

class CountingLoader : public test_support::StubLoader {
 public:
  void recenter() override { ++recenters; }
  int recenters = 0;
};

TEST(HoldY, StartsUprightAndRecentresTheHeadset) {
  CountingLoader loader;
  test_support::QuietWorld world;
  test_support::startHeadset(world, loader);
  engine::SceneObject& tray = world.createObject("Tray");
  tray.transform().setRotation(Quaternion::euler(30, 40, 50));
  tray.addComponent<HoldY>();
  world.step(0.0f);
  EXPECT_TRUE(sameRotation(tray.transform().rotation(), Quaternion::identity()));
  EXPECT_EQ(loader.recenters, 1);
  world.step(0.1f);
  EXPECT_EQ(loader.recenters, 1);
}

TEST(HoldY, EasesTowardItsOwnYawAtSpeedTimesFrameTime) {
  test_support::QuietWorld world;
  engine::SceneObject& tray = world.createObject("Tray");
  auto& hold = tray.addComponent<HoldY>();
  hold.speed = 2;
  world.step(0.0f);  // the first frame: upright
  const Quaternion tilted = Quaternion::euler(40, 70, 0);
  tray.transform().setRotation(tilted);
  world.step(0.25f);
  const Quaternion level = Quaternion::euler(0, tilted.eulerAngles().y, 0);
  EXPECT_TRUE(sameRotation(tray.transform().rotation(), Quaternion::slerp(tilted, level, 0.5f)));
  // Its own yaw moves as it levels out; speed times frame time of 1 or more levels it at once.
  hold.speed = 10;
  world.step(0.1f);
  EXPECT_TRUE(test_support::near(tray.transform().up(), engine::Vector3::up(), 1e-4f));
  EXPECT_NEAR(tray.transform().eulerAngles().y, level.eulerAngles().y, 10.0f);
}

}  // namespace
