#include <gtest/gtest.h>

#include <algorithm>

#include "physics_fixture.h"

namespace engine::test {
namespace {

using Entries = std::vector<std::string>;

// A trigger gate at x = 5 and a ball at the origin that can be sent through it at 5 m/s.
class TriggerTest : public PhysicsTest {
 protected:
  TriggerTest() {
    gate_ = &box("gate", {5, 0, 0}, {1, 2, 2});
    gate_->setIsTrigger(true);
    gate_->sceneObject().addComponent<TriggerLog>(log);
    ball_ = &ball("ball", {0, 0, 0});
  }
  // Entries seen by one side ("gate" side gets other = ball and the other way round).
  Entries seenBy(const std::string& other) const {
    Entries out;
    for (const auto& e : log) {
      if (e.ends_with(":" + other)) out.push_back(e.substr(0, e.find(':')));
    }
    return out;
  }
  static int count(const Entries& e, const std::string& what) {
    return static_cast<int>(std::count(e.begin(), e.end(), what));
  }
  BoxCollider* gate_;
  Rigidbody* ball_;
};

TEST_F(TriggerTest, BodyPassingThroughEntersStaysAndExitsOnceOnBothSides) {
  ball_->sceneObject().addComponent<TriggerLog>(log);
  ball_->setVelocity({5, 0, 0});
  seconds(2.0f);  // from x = 0 to x = 10, through the gate
  for (const std::string side : {"ball", "gate"}) {
    SCOPED_TRACE(side);
    const Entries seen = seenBy(side);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "enter");
    EXPECT_EQ(seen.back(), "exit");
    EXPECT_EQ(count(seen, "enter"), 1);
    EXPECT_EQ(count(seen, "exit"), 1);
    // Overlapping from x = 4 to x = 6 (0.4 s, 20 steps); the edges may differ by a step.
    EXPECT_NEAR(count(seen, "stay"), 19, 2);
  }
  log.clear();
  seconds(0.5f);
  EXPECT_TRUE(log.empty());
}

TEST_F(TriggerTest, DisablingOrDestroyingEitherSideWhileInsideExitsOnce) {
  struct Case {
    const char* name;
    bool destroy;
    bool gateSide;  // act on the gate rather than the ball's collider
  };
  for (const Case c : {Case{"disable ball", false, false}, Case{"destroy ball", true, false},
                       Case{"disable gate", false, true}}) {
    SCOPED_TRACE(c.name);
    log.clear();
    Rigidbody& b = ball("visitor", {5, 0, 0});
    frames(3);
    ASSERT_EQ(seenBy("visitor").front(), "enter");
    log.clear();
    Collider& target =
        c.gateSide ? static_cast<Collider&>(*gate_) : *b.sceneObject().getComponent<Collider>();
    if (c.destroy) {
      world.destroy(target.sceneObject());
    } else {
      target.setEnabled(false);
    }
    frames(3);
    // A deferred destroy still sees the frame out, so a stay may come first.
    const Entries seen = seenBy("visitor");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "exit");
    EXPECT_EQ(count(seen, "exit"), 1);
    EXPECT_EQ(count(seen, "enter"), 0);
    if (!c.destroy) {
      target.setEnabled(true);
      world.destroy(b.sceneObject());
      frames(3);
    }
  }
}

TEST_F(TriggerTest, NeedsABodyOnOneSideAndFollowsTheLayerMatrix) {
  box("static", {5, 0, 0});  // static against static trigger: never reported
  frames(5);
  EXPECT_TRUE(log.empty());

  ball_->sceneObject().setLayer(Layers::kSphere);
  physics.ignoreLayerCollision(Layers::kDefault, Layers::kSphere);
  EXPECT_TRUE(physics.getIgnoreLayerCollision(Layers::kSphere, Layers::kDefault));
  ball_->transform().setPosition({5, 0, 0});
  frames(5);
  EXPECT_TRUE(log.empty());

  physics.ignoreLayerCollision(Layers::kDefault, Layers::kSphere, false);
  frames(5);
  EXPECT_EQ(seenBy("ball").front(), "enter");
}

TEST_F(TriggerTest, BodyWithItsColliderOnAChildHearsAsWellAsTheChild) {
  SceneObject& root = object("carrier", {0, 3, 0});
  root.addComponent<TriggerLog>(log);
  auto& rb = root.addComponent<Rigidbody>();
  rb.setUseGravity(false);
  SceneObject& part = object("hull", {0, 3, 0}, &root.transform());
  part.addComponent<SphereCollider>();
  part.addComponent<TriggerLog>(log);
  root.transform().setPosition({5, 0, 0});
  frames(3);
  // The gate hears the part; the part's object and the body's object both hear the gate.
  EXPECT_EQ(count(seenBy("hull"), "enter"), 1);
  EXPECT_EQ(count(seenBy("gate"), "enter"), 2);
}

TEST_F(TriggerTest, KinematicBodyMovedByCodeSetsOffTheTrigger) {
  ball_->setIsKinematic(true);
  frames(3);
  ball_->transform().setPosition({5, 0, 0});
  frames(3);
  EXPECT_EQ(count(seenBy("ball"), "enter"), 1);
  ball_->transform().setPosition({0, 0, 0});
  frames(3);
  EXPECT_EQ(count(seenBy("ball"), "exit"), 1);
}

}  // namespace
}  // namespace engine::test
