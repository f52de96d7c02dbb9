// A random yaw on the first frame, nothing else.
#include "exercises/demo/random_appaance.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "tests/support/log_capture.h"

namespace {

// Twenty tilted stones go through one frame and are read back: the component replaces the whole
// rotation, so the starting 30 and 10 degrees about x and z are gone too. A second frame shows
// that a yaw set by hand is kept, and a second test compares two worlds with one seed.
TEST(RandomAppaance, GivesEachObjectAYawBetween0And359OnItsFirstFrame) {
  test_support::QuietWorld world;
  std::vector<engine::SceneObject*> stones;
  for (int i = 0; i < 20; ++i) {
    engine::SceneObject& s = world.createObject("Stone");
    s.transform().setLocalEulerAngles({30, 0, 10});
    s.addComponent<RandomAppaance>();
    stones.push_back(&s);
  }
  world.step(0.02f);
  std::set<int> yaws;
  for (engine::SceneObject* s : stones) {
    const engine::Vector3 e = s->transform().localEulerAngles();
    EXPECT_LE(e.y, 359.01f);
    // An angle may read back just under 360, so 359.9995 counts as -0.0005 and stays within the
    // tolerance.
    EXPECT_NEAR(e.x < 180 ? e.x : e.x - 360, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z < 180 ? e.z : e.z - 360, 0.0f, 1e-3f);
    yaws.insert(static_cast<int>(e.y));
  }
  EXPECT_GT(yaws.size(), 10u);
  // Only on the first frame.
  stones[0]->transform().setLocalEulerAngles({0, 5, 0});
  world.step(0.02f);
  EXPECT_NEAR(stones[0]->transform().localEulerAngles().y, 5.0f, 1e-3f);
}

TEST(RandomAppaance, TheWorldsSeedMakesItRepeatable) {
  float first[2] = {};
  for (float& yaw : first) {
    test_support::QuietWorld world;
    // Seeding must come before the step, since the yaw is drawn during the first frame.
    world.service<engine::Random>().setSeed(7);
    engine::SceneObject& s = world.createObject("Stone");
    s.addComponent<RandomAppaance>();
    world.step(0.02f);
    yaw = s.transform().localEulerAngles().y;
  }
  EXPECT_FLOAT_EQ(first[0], first[1]);
}

}  // namespace
