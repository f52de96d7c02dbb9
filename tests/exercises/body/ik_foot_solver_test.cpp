// Procedural feet: a foot rests until the ground under the body at its spacing is a step away,
// then arcs there with an overshoot; the two feet of a pair never step at once.
#include "exercises/body/ik_foot_solver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Vector3;
using test_support::near;

constexpr float kFrame = 1.0f / 72.0f;
// Four frames a step at the default speed: the step parameter is exact in floats.
constexpr float kQuarterStep = 1.0f / 16.0f;

// A body on flat ground at y = 0 with its two feet resting 0.1 m to each side.
struct Feet {
  Feet() {
    engine::SceneObject& ground = world.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.transform().setLocalScale({20, 1, 20});
    ground.addComponent<engine::BoxCollider>();
    for (IKFootSolver* foot : {&left, &right}) {
      foot->body = body.transform();
      foot->terrainLayer = engine::layerBit(engine::Layers::kDefault);
      foot->rayStartYOffset = 0.5f;
    }
    left.transform().setLocalPosition({-0.1f, 0, 0});
    right.transform().setLocalPosition({0.1f, 0, 0});
    left.otherFoot = right;
    right.otherFoot = left;
    world.step(kFrame);
  }

  IKFootSolver& makeFoot(const char* name) {
    return world.createObject(name, &stage.transform()).addComponent<IKFootSolver>();
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  void moveBody(Vector3 by) { body.transform().setPosition(body.transform().position() + by); }

  test_support::QuietWorld world;
  engine::SceneObject& body = world.createObject("Body");
  // The feet hang under a parent that stays put.
  engine::SceneObject& stage = world.createObject("Stage");
  IKFootSolver& left = makeFoot("LeftFoot");
  IKFootSolver& right = makeFoot("RightFoot");
};

class IKFootSolverTest : public ::testing::Test, public Feet {};

TEST_F(IKFootSolverTest, FeetRestAboveTheGroundWhereTheyStood) {
  frames(3);
  EXPECT_TRUE(near(left.transform().position(), {-0.1f, 0.1f, 0}));
  EXPECT_TRUE(near(right.transform().position(), {0.1f, 0.1f, 0}));
  EXPECT_FALSE(left.IsMoving() || right.IsMoving());
}

TEST_F(IKFootSolverTest, AStepStartsOnlyBeyondTheStepDistance) {
  const struct {
    float moved;
    bool steps;
  } cases[] = {{0.19f, false}, {0.21f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moved);
    body.transform().setPosition({0, 0, c.moved});
    world.step(kFrame);
    EXPECT_EQ(left.IsMoving(), c.steps);
  }
}

TEST(IKFootSolver, StepsOvershootForwardBackwardAndLessSideways) {
  const struct {
    Vector3 moved;
    bool forward;
    Vector3 lands;  // the left foot's: the ground point plus the overshoot along the way
  } cases[] = {{{0, 0, 0.3f}, true, {-0.1f, 0, 0.5f}},
               {{0, 0, -0.3f}, true, {-0.1f, 0, -0.5f}},
               {{0.3f, 0, 0}, false, {0.3f, 0, 0}},
               {{-0.3f, 0, 0}, false, {-0.5f, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moved.toString());
    Feet feet;
    feet.moveBody(c.moved);
    feet.world.step(kFrame);
    ASSERT_TRUE(feet.left.IsMoving());
    EXPECT_FALSE(feet.right.IsMoving());
    EXPECT_EQ(feet.left.isMovingForward, c.forward);
    EXPECT_TRUE(near(feet.left.stepTarget(), c.lands));
  }
}

TEST_F(IKFootSolverTest, AStepTakesAQuarterSecondAndRisesThirtyCentimetresMidway) {
  moveBody({0, 0, 0.3f});
  world.step(kQuarterStep);  // starts: the first blend is the start
  EXPECT_TRUE(left.IsMoving());
  world.step(kQuarterStep);  // blends a quarter of the way
  world.step(kQuarterStep);  // half way: at the top of the arc
  world.step(kQuarterStep);  // the foot shows last frame's blend
  EXPECT_NEAR(left.transform().position().y, 0.3f + 0.1f, 1e-5f);
  EXPECT_TRUE(near(left.transform().position(), {-0.1f, 0.4f, 0.25f}));
  EXPECT_FALSE(left.IsMoving());  // four frames of a sixteenth: a quarter second
}

TEST_F(IKFootSolverTest, AStepEndsShortAtItsLastBlendAndTheNextStartsFromTheTarget) {
  moveBody({0, 0, 0.3f});
  for (int i = 0; i < 8; ++i) world.step(kQuarterStep);
  // The last blend was at three quarters, a little raised: the foot stays there at rest.
  const Vector3 shortOf{-0.1f, 0.1f + std::sin(0.75f * engine::kPi) * 0.3f, 0.375f};
  EXPECT_TRUE(near(left.transform().position(), shortOf));
  EXPECT_FALSE(left.IsMoving());
  // The next step of this foot blends from the last target.
  for (int i = 0; i < 12; ++i) world.step(kQuarterStep);  // the right foot's turn
  moveBody({0, 0, 0.5f});
  world.step(kQuarterStep);
  ASSERT_TRUE(left.IsMoving());
  world.step(kQuarterStep);
  EXPECT_TRUE(near(left.transform().position(), {-0.1f, 0.1f, 0.5f}));
  EXPECT_TRUE(near(left.stepTarget(), {-0.1f, 0, 1.0f}));
}

TEST_F(IKFootSolverTest, OnlyOneFootStepsAtATime) {
  moveBody({0, 0, 1.0f});
  bool leftStepped = false, rightStepped = false;
  for (int i = 0; i < 72; ++i) {
    world.step(kFrame);
    EXPECT_FALSE(left.IsMoving() && right.IsMoving()) << "frame " << i;
    leftStepped = leftStepped || left.IsMoving();
    rightStepped = rightStepped || right.IsMoving();
  }
  EXPECT_TRUE(leftStepped && rightStepped);
}

TEST_F(IKFootSolverTest, WithoutGroundInTheProbeNoStepStarts) {
  left.terrainLayer = engine::layerBit(engine::Layers::kWater);
  moveBody({0, 0, 0.5f});
  frames(10);
  EXPECT_FALSE(left.IsMoving());
  EXPECT_TRUE(near(left.transform().position(), {-0.1f, 0.1f, 0}));
  // Too short a probe misses the ground as well.
  left.terrainLayer = engine::layerBit(engine::Layers::kDefault);
  left.rayLength = 0.4f;
  frames(10);
  EXPECT_FALSE(left.IsMoving());
  left.rayLength = 1.5f;
  world.step(kFrame);
  EXPECT_TRUE(left.IsMoving());
}

}  // namespace
