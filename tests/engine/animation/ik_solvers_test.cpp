#include "engine/animation/ik_solvers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animation_test_support.h"

namespace engine::test {
namespace {

// A limb hanging from (0, 1, 0): 0.4 m to the middle joint, 0.45 m to the end.
class TwoBoneTest : public ::testing::Test {
 protected:
  TwoBoneTest() {
    upper.setPosition({0, 1, 0});
    lower.setLocalPosition({0, -0.4f, 0});
    end.setLocalPosition({0, -0.45f, 0});
  }
  void bendMiddle(float z) { lower.setLocalPosition({0, -std::sqrt(0.16f - z * z), z}); }

  World world;
  Transform& upper = world.createObject("upper").transform();
  Transform& lower = world.createObject("lower", &upper).transform();
  Transform& end = world.createObject("end", &lower).transform();
  const Vector3 forward = Vector3::forward();
};

TEST_F(TwoBoneTest, AReachableTargetIsMetWithinAMillimetreAndTheBonesKeepTheirLengths) {
  const Vector3 targets[] = {
      {0, 0.3f, 0.2f},     {0.3f, 0.5f, 0.1f},   {0, 0.4f, -0.3f},
      {-0.5f, 1.2f, 0.3f}, {0.02f, 0.9f, 0.05f},  // nearly folded
      {0, 0.16f, 0},                              // nearly straight
  };
  for (const bool bent : {false, true}) {
    for (const Vector3& target : targets) {
      SCOPED_TRACE(target.toString() + (bent ? " from a bent limb" : " from a straight limb"));
      upper.setLocalRotation(Quaternion::identity());
      lower.setLocalRotation(Quaternion::identity());
      bendMiddle(bent ? 0.03f : 0.0f);
      solveTwoBoneIK(upper, lower, end, target, forward);
      EXPECT_TRUE(near(end.position(), target, 1e-3f));
      EXPECT_NEAR(Vector3::distance(upper.position(), lower.position()), 0.4f, 1e-5f);
      EXPECT_NEAR(Vector3::distance(lower.position(), end.position()), 0.45f, 1e-5f);
      EXPECT_TRUE(near(upper.position(), {0, 1, 0}));
    }
  }
}

TEST_F(TwoBoneTest, AnUnreachableTargetLeavesTheLimbStraightTowardIt) {
  bendMiddle(0.05f);
  const Vector3 target{0.6f, -0.8f, 0.9f};
  solveTwoBoneIK(upper, lower, end, target, forward);
  const Vector3 dir = (target - Vector3{0, 1, 0}).normalized();
  EXPECT_TRUE(near((lower.position() - upper.position()).normalized(), dir, 1e-3f));
  EXPECT_TRUE(near((end.position() - lower.position()).normalized(), dir, 1e-3f));
  EXPECT_TRUE(near(end.position(), Vector3{0, 1, 0} + dir * 0.85f, 1e-3f));
}

TEST_F(TwoBoneTest, TheMiddleJointBendsInTheLimbsOwnPlaneElseTowardTheHint) {
  const Vector3 below{0, 0.4f, 0};  // straight down, within reach: the limb must bend
  const struct {
    float bend;  // the middle joint's forward offset before solving
    Vector3 hint;
    float expectedSide;  // sign of the middle joint's z after solving
  } cases[] = {
      {0.0f, forward, 1},
      {0.0f, -forward, -1},
      {0.02f, -forward, 1},  // bent forward already: the hint does not flip it
      {-0.02f, forward, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bend);
    upper.setLocalRotation(Quaternion::identity());
    lower.setLocalRotation(Quaternion::identity());
    bendMiddle(c.bend);
    solveTwoBoneIK(upper, lower, end, below, c.hint);
    EXPECT_GT(lower.position().z * c.expectedSide, 0.1f);
    EXPECT_NEAR(lower.position().x, 0.0f, 1e-5f);
    EXPECT_TRUE(near(end.position(), below, 1e-3f));
  }
}

TEST_F(TwoBoneTest, DegenerateTargetsGiveAFiniteFoldedOrUnchangedLimb) {
  end.setLocalRotation(Quaternion::angleAxis(20, Vector3::right()));
  solveTwoBoneIK(upper, lower, end, {0, 0.99f, 0.001f}, forward);  // closer than the folded limb
  const Vector3 folded = end.position();
  EXPECT_TRUE(std::isfinite(folded.x) && std::isfinite(folded.y) && std::isfinite(folded.z));
  EXPECT_NEAR(Vector3::distance(folded, {0, 1, 0}), 0.05f, 1e-3f);
  // The end keeps its own local rotation.
  EXPECT_TRUE(near(end.localRotation(), Quaternion::angleAxis(20, Vector3::right())));

  const Vector3 before = end.position();
  solveTwoBoneIK(upper, lower, end, {0, 1, 0}, forward);  // at the root: no direction
  EXPECT_TRUE(near(end.position(), before));
}

TEST(ShortestRotation, IsExactForTinyAnglesAndHandlesOppositeDirections) {
  const Vector3 a{0, 0, 1};
  const Vector3 b = Quaternion::angleAxis(0.02f, Vector3::up()) * a;  // 0.35 mm at 1 m
  EXPECT_TRUE(near(shortestRotation(a, b) * a, b, 1e-6f));
  EXPECT_TRUE(near(shortestRotation(a, -a) * a, -a, 1e-5f));
  EXPECT_EQ(shortestRotation(a, Vector3::zero()), Quaternion::identity());
}

// A neck at 1.5 m with the head 7 cm above it, both facing +z.
class LookAtTest : public ::testing::Test {
 protected:
  LookAtTest() {
    neck.setPosition({0, 1.5f, 0});
    head.setLocalPosition({0, 0.07f, 0});
  }
  // The head's facing, in degrees from +z toward +x.
  float facing() const {
    const Vector3 f = head.forward();
    return std::atan2(f.x, f.z) * mathf::kRad2Deg;
  }
  Vector3 around(float degrees, float distance = 2) const {
    return Vector3{0, 1.57f, 0} +
           Quaternion::angleAxis(degrees, Vector3::up()) * Vector3::forward() * distance;
  }

  World world;
  Transform& neck = world.createObject("neck").transform();
  Transform& head = world.createObject("head", &neck).transform();
};

TEST_F(LookAtTest, TheHeadFacesTheTargetByWeightWithinItsReach) {
  const struct {
    float targetAngle, weight, expectedFacing;
  } cases[] = {
      {45, 1, 45}, {45, 0.5f, 22.5f}, {-60, 1, -60}, {150, 1, 90}, {20, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.targetAngle);
    neck.setLocalRotation(Quaternion::identity());
    head.setLocalRotation(Quaternion::identity());
    solveLookAt(&neck, head, Vector3::forward(), around(c.targetAngle), c.weight);
    EXPECT_NEAR(facing(), c.expectedFacing, 0.5f);
    // The neck takes its share of the turn.
    EXPECT_NEAR(Quaternion::angle(neck.rotation(), Quaternion::identity()),
                std::fabs(c.expectedFacing) * kLookAtNeckShare, 1.5f);
  }
}

TEST_F(LookAtTest, AtWeightOneTheHeadLooksStraightAtANearTarget) {
  const Vector3 target{0.3f, 1.4f, 0.5f};
  solveLookAt(&neck, head, Vector3::forward(), target, 1);
  EXPECT_LT(Vector3::angle(head.forward(), target - head.position()), 0.05f);

  // Without a neck the head turns alone.
  head.setParent(nullptr);
  head.setRotation(Quaternion::identity());
  solveLookAt(nullptr, head, Vector3::forward(), target, 1);
  EXPECT_LT(Vector3::angle(head.forward(), target - head.position()), 0.05f);
}

TEST_F(LookAtTest, ATargetStraightBehindTurnsTheHeadAsFarAsItGoes) {
  solveLookAt(&neck, head, Vector3::forward(), around(180), 1);
  EXPECT_NEAR(std::fabs(facing()), 90.0f, 0.5f);
  EXPECT_NEAR(head.forward().y, 0.0f, 1e-3f);  // turned about the head's up, not over it
}

}  // namespace
}  // namespace engine::test
