/*
 * Steps one second as 72 frames and checks the clock, including that deltaTime reads as the fixed
 * step during fixedUpdate. Fixed time may trail by the leftover of one step, hence its wide
 * tolerance.
 */
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include "recorder.h"
#include "tests/support/frame_stepper.h"

namespace engine::test {
namespace {

TEST(Time, FrameAndFixedTimeAdvance) {
  World world;
  struct Probe : Component {
    float fixedDelta = 0;
    void fixedUpdate() override { fixedDelta = world().time().deltaTime(); }
  };
  auto& p = world.createObject("p").addComponent<Probe>();
  test_support::stepFrames(world, 72);
  EXPECT_EQ(world.time().frameCount(), 72);
  EXPECT_NEAR(world.time().time(), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(world.time().deltaTime(), kFrame);
  EXPECT_FLOAT_EQ(p.fixedDelta, 0.02f);  // the frame time reads as the fixed step inside it
  EXPECT_NEAR(world.time().fixedTime(), 1.0f, 0.021f);
}

}  // namespace
}  // namespace engine::test
