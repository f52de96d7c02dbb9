/*
 * Checks a line's points and the bounds computed from them, in world space and in the object's own
 * space.
 */
#include "engine/render/line_renderer.h"

#include <gtest/gtest.h>

#include "render_test_support.h"

namespace engine::test {
namespace {

TEST(LineRenderer, PositionsAreSetAndReadByIndex) {
  World world;
  LogCapture log(world.logger());
  SceneObject& o = world.createObject("Laser");
  o.transform().setPosition({0, 0, 10});
  auto& line = o.addComponent<LineRenderer>();
  EXPECT_EQ(line.positionCount(), 0);
  line.setPositionCount(3);
  line.setPosition(0, {1, 0, 0});
  line.setPosition(2, {0, 4, 0});
  EXPECT_EQ(line.getPosition(0), (Vector3{1, 0, 0}));
  EXPECT_EQ(line.getPosition(1), Vector3::zero());
  EXPECT_EQ(line.getPosition(2), (Vector3{0, 4, 0}));

  // With three points the valid indices are 0 to 2. This write and the read at -1 leave two log
  // lines in all, and the read gives zero.
  line.setPosition(3, {9, 9, 9});
  EXPECT_EQ(line.getPosition(-1), Vector3::zero());
  EXPECT_EQ(log.lines().size(), 2u);

  line.setPositionCount(2);
  EXPECT_EQ(line.positionCount(), 2);
  EXPECT_EQ(line.getPosition(0), (Vector3{1, 0, 0}));

  // World-space points ignore the transform; local ones follow it.
  line.setWidth(0.2f);
  // The rightmost point is at x = 1, and half the width of 0.2 is added: 1.1.
  EXPECT_NEAR(line.bounds().max().x, 1.1f, 1e-5f);
  EXPECT_NEAR(line.bounds().center.z, 0.0f, 1e-5f);
  line.setUseWorldSpace(false);
  EXPECT_NEAR(line.bounds().center.z, 10.0f, 1e-5f);
}

}  // namespace
}  // namespace engine::test
