// The sphere gun: a ball from in front of the gun on Space or a firm left-hand trigger, strictly
// more than half a second after the last.
#include "portal/examples/sphere_gun.h"

#include <gtest/gtest.h>

#include <vector>

#include "examples_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

class SphereGunTest : public ExampleScene {
 protected:
  SphereGunTest() {
    SceneObject& bullet = world.createTemplate("Bullet");
    bullet.addComponent<engine::SphereCollider>().setRadius(0.05f);
    auto& body = bullet.addComponent<engine::Rigidbody>();
    body.setUseGravity(false);
    body.setMass(2);
    SceneObject& gunObject = world.createObject("Gun");
    gunObject.transform().setPositionAndRotation({0, 1, 0}, Quaternion::euler(0, 90, 0));  // +x
    gun = &gunObject.addComponent<SphereGun>();
    gun->Prefab = bullet;
    gun->force = 4;
  }

  std::vector<SceneObject*> bullets() const {
    std::vector<engine::Rigidbody*> bodies;
    world.findObjectsOfType(bodies);
    std::vector<SceneObject*> out;
    for (engine::Rigidbody* b : bodies) out.push_back(&b->sceneObject());
    return out;
  }

  SphereGun* gun = nullptr;
};

// Exact in binary: four frames make exactly half a second.
constexpr float kEighth = 0.125f;

TEST_F(SphereGunTest, SpaceFiresOnlyAfterMoreThanHalfASecond) {
  feed.setKey(engine::Key::Space, true);
  for (int i = 0; i < 4; ++i) frame(kEighth);
  EXPECT_TRUE(bullets().empty());  // 0.5 s exactly is not enough
  frame(kEighth);
  ASSERT_EQ(bullets().size(), 1u);
  SceneObject& ball = *bullets()[0];
  EXPECT_EQ(ball.name(), "SphereGunBullet");
  EXPECT_EQ(ball.transform().parent(), nullptr);
  EXPECT_TRUE(test_support::sameRotation(ball.transform().rotation(), gun->transform().rotation()));
  EXPECT_EQ(gun->_delay, 0);
  // Held on: the next one after five more frames.
  for (int i = 0; i < 4; ++i) frame(kEighth);
  EXPECT_EQ(bullets().size(), 1u);
  frame(kEighth);
  EXPECT_EQ(bullets().size(), 2u);
}

TEST_F(SphereGunTest, TheBallStartsHalfAMetreAheadWithTheImpulseAlongItsForward) {
  feed.setKey(engine::Key::Space, true);
  for (int i = 0; i < 5; ++i) frame(kEighth);
  ASSERT_EQ(bullets().size(), 1u);
  SceneObject& ball = *bullets()[0];
  auto* body = ball.getComponent<engine::Rigidbody>();
  frame(kEighth);
  // Impulse 4 on a body of mass 2.
  EXPECT_TRUE(near(body->velocity(), {2, 0, 0}, 1e-3f));
  EXPECT_GT(ball.transform().position().x, 0.5f);
  EXPECT_NEAR(ball.transform().position().y, 1, 1e-4f);
}

TEST_F(SphereGunTest, ALightTriggerDoesNotFireAFirmOneScalesTheImpulse) {
  engine::InputDevice hand = connectHand(true);
  EXPECT_EQ(gun->_leftHandDevice, hand);
  devices.setFeature(hand, engine::CommonUsages::trigger, 0.2f);
  for (int i = 0; i < 8; ++i) frame(kEighth);
  EXPECT_TRUE(bullets().empty());
  devices.setFeature(hand, engine::CommonUsages::trigger, 0.5f);
  frame(kEighth);
  ASSERT_EQ(bullets().size(), 1u);
  auto* body = bullets()[0]->getComponent<engine::Rigidbody>();
  frame(kEighth);
  EXPECT_TRUE(near(body->velocity(), {1, 0, 0}, 1e-3f));  // 4 × 0.5 over mass 2
}

}  // namespace
}  // namespace Quendal::Luminarch::test
