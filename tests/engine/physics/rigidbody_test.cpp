#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace engine::test {
namespace {

// Adds the same force in every physics step (continuous modes) or once (instant modes).
class Pusher : public Component {
 public:
  Pusher() = default;
  Pusher(Vector3 force, ForceMode mode, bool once) : force_(force), mode_(mode), once_(once) {}

 protected:
  void fixedUpdate() override {
    if (once_ && done_) return;
    getComponent<Rigidbody>()->addForce(force_, mode_);
    done_ = true;
  }

 private:
  Vector3 force_;
  ForceMode mode_ = ForceMode::Force;
  bool once_ = false;
  bool done_ = false;
};

TEST_F(PhysicsTest, ForceModesGiveTheExpectedSpeedAfterOneSecond) {
  struct Case {
    const char* name;
    ForceMode mode;
    bool once;
    float expected;  // m/s along x, for 10 units of force on a 2 kg body
  };
  const Case cases[] = {
      {"force", ForceMode::Force, false, 5.0f},                 // F / m * t
      {"acceleration", ForceMode::Acceleration, false, 10.0f},  // a * t
      {"impulse", ForceMode::Impulse, true, 5.0f},              // J / m
      {"velocity change", ForceMode::VelocityChange, true, 10.0f},
  };
  float y = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& rb = ball(c.name, {0, y, 0});
    y += 10;
    rb.setMass(2.0f);
    rb.setAngularDrag(0);
    rb.sceneObject().addComponent<Pusher>(Vector3{10, 0, 0}, c.mode, c.once);
    world.step(kFrame);  // first frame: start, no physics step yet
    seconds(1.0f);
    EXPECT_NEAR(rb.velocity().x, c.expected, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, 0.0f, 1e-6f);
    world.destroy(rb.sceneObject());
  }
}

TEST_F(PhysicsTest, ForcesAddedPerFrameActOverOneStepAndAreCleared) {
  Rigidbody& rb = ball("ball", {0, 0, 0});
  frames(2);                // gets the fixed-step phase past its first step
  rb.addForce({0, 0, 50});  // 1 kg: 50 m/s^2 over one 0.02 s step
  frames(4);
  EXPECT_NEAR(rb.velocity().z, 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, DragDampsVelocityEachStep) {
  Rigidbody& rb = ball("ball", {0, 0, 0});
  rb.setDrag(2.0f);
  rb.setVelocity({10, 0, 0});
  seconds(1.0f);  // 50 steps of v *= 1 / (1 + 0.02 * 2)
  EXPECT_NEAR(rb.velocity().x, 10.0f * std::pow(1.0f / 1.04f, 50.0f), 1e-3f);
}

TEST_F(PhysicsTest, FallingBodyWritesItsPoseBackToTheTransform) {
  SceneObject& o = object("falling", {1, 10, 2});
  o.addComponent<BoxCollider>();
  auto& rb = o.addComponent<Rigidbody>();
  seconds(0.5f);
  // 25 semi-implicit Euler steps: y = y0 - g dt^2 n (n + 1) / 2.
  const float expected = 10.0f - 9.81f * 0.02f * 0.02f * 25.0f * 26.0f / 2.0f;
  EXPECT_NEAR(o.transform().position().y, expected, 1e-3f);
  EXPECT_NEAR(o.transform().position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.5f, 1e-3f);

  // A pose set by code teleports the body and keeps its velocity.
  o.transform().setPosition({0, 50, 0});
  frames(2);
  EXPECT_GT(o.transform().position().y, 49.0f);
  EXPECT_LT(rb.velocity().y, -9.81f * 0.5f);
}

TEST_F(PhysicsTest, KinematicBodyIgnoresForcesAndGravityAndFollowsItsTransform) {
  SceneObject& o = object("kinematic", {0, 3, 0});
  o.addComponent<BoxCollider>();
  auto& rb = o.addComponent<Rigidbody>();
  rb.setIsKinematic(true);
  rb.addForce({100, 0, 0});
  rb.addForce({0, 100, 0}, ForceMode::VelocityChange);
  seconds(0.5f);
  EXPECT_TRUE(approximatelyEqual(o.transform().position(), {0, 3, 0}));

  // Moved by code, it drags the bodies it touches: a ball resting against it is pushed.
  Rigidbody& pushed = ball("pushed", {1.0f, 3, 0});
  frames(2);
  for (int i = 0; i < 36; ++i) {
    o.transform().setPosition(o.transform().position() + Vector3{2.0f * kFrame, 0, 0});
    world.step(kFrame);
  }
  EXPECT_GT(pushed.transform().position().x, 1.5f);
  EXPECT_NEAR(o.transform().position().x, 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, IgnoredCollisionLetsABodyThroughAWallUntilRestored) {
  BoxCollider& wall = box("wall", {5, 0, 0}, {1, 4, 4});
  Rigidbody& rb = ball("ball", {0, 0, 0});
  auto& ballCollider = *rb.sceneObject().getComponent<Collider>();
  physics.ignoreCollision(ballCollider, wall);
  EXPECT_TRUE(physics.getIgnoreCollision(wall, ballCollider));
  rb.setVelocity({10, 0, 0});
  seconds(1.0f);
  EXPECT_GT(rb.transform().position().x, 8.0f);

  physics.ignoreCollision(ballCollider, wall, false);
  EXPECT_FALSE(physics.getIgnoreCollision(ballCollider, wall));
  rb.transform().setPosition({0, 0, 0});
  rb.setVelocity({10, 0, 0});
  seconds(1.0f);
  EXPECT_LT(rb.transform().position().x, 4.5f + 1e-2f);
}

TEST_F(PhysicsTest, InstantiatedBodyCopiesSettingsAndSimulatesOnItsOwn) {
  SceneObject& tmpl = world.createTemplate("crate");
  tmpl.addComponent<BoxCollider>();
  auto& source = tmpl.addComponent<Rigidbody>();
  source.setMass(3.0f);
  source.setUseGravity(false);
  SceneObject& a = world.instantiate(tmpl, Vector3{0, 0, 0}, Quaternion::identity());
  SceneObject& b = world.instantiate(tmpl, Vector3{0, 5, 0}, Quaternion::identity());
  a.getComponent<Rigidbody>()->setVelocity({1, 0, 0});
  seconds(1.0f);
  EXPECT_FLOAT_EQ(b.getComponent<Rigidbody>()->mass(), 3.0f);
  EXPECT_NEAR(a.transform().position().x, 1.0f, 1e-3f);
  EXPECT_TRUE(approximatelyEqual(b.transform().position(), {0, 5, 0}));
}

}  // namespace
}  // namespace engine::test
