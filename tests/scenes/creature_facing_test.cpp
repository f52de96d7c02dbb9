// The visiting creature's body: built after its seven chakra lights, without colliders, and
// turned to face the user wherever it flies.
#include "scenes/creature_facing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "scenes/portal_look.h"
#include "scenes/scene_assets.h"

namespace scenes {
namespace {

using engine::Vector3;

// Builds a bare creature in a fresh world for each test: a head at eye height, seven lights
// parented to the creature, then the body added by buildCreatureBody. The tests read the result by
// child index, lights at 0 to 6 and body at 7, so the order of creation in the constructor
// matters.
class CreatureTest : public ::testing::Test {
 protected:
  CreatureTest() {
    registerPortalShaders(world);
    engine::SceneObject& head = world.createObject("Head");
    head.setTag("MainCamera");
    head.addComponent<engine::Camera>();
    head.transform().setPosition({0, 1.7f, 0});
    // The lights get no positions here, so the rising heights the first test expects must come
    // from buildCreatureBody.
    for (int i = 0; i < 7; ++i) {
      world.createObject("Light " + std::to_string(i + 1), &alien.transform());
    }
    engine::Material& lit = makeMaterial(world, "Mindful/Lit", engine::Color::green(), "Skin");
    buildCreatureBody(world, alien,
                      {engine::createSphereMesh(world), engine::createCubeMesh(world), lit, lit,
                       lit, lit, makeGlowMaterial(world, "Glow", 1)});
  }

  engine::World world;
  // Initialised from world, so it must stay declared after it; both exist before the constructor's
  // body runs.
  engine::SceneObject& alien = world.createObject("alien");
};

TEST_F(CreatureTest, TheBodyComesAfterTheSevenLightsAndHasNoColliders) {
  // Fatal on a mismatch, since the lines below index children up to 7.
  ASSERT_EQ(alien.transform().childCount(), 8);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(alien.transform().getChild(i)->sceneObject().name(),
              "Light " + std::to_string(i + 1));
  }
  EXPECT_EQ(alien.transform().getChild(7)->sceneObject().name(), "Body");
  std::vector<engine::Collider*> colliders;
  alien.getComponentsInChildren(colliders, true);
  EXPECT_TRUE(colliders.empty());
  // The lights run up its front, root to crown.
  for (int i = 1; i < 7; ++i) {
    EXPECT_GT(alien.transform().getChild(i)->localPosition().y,
              alien.transform().getChild(i - 1)->localPosition().y);
  }
}

TEST_F(CreatureTest, ItTurnsItsFaceAndLightsToTheUser) {
  for (const Vector3 at : {Vector3{3, 2, 0}, Vector3{0, 2.2f, 1.9f}, Vector3{-1, 1, -2}}) {
    SCOPED_TRACE(at.toString());
    alien.transform().setPosition(at);
    // A single frame must complete the whole turn; a gradual one would miss the tolerance below.
    world.step(1.0f / 72);
    const engine::Transform& body = *alien.transform().getChild(7);
    Vector3 toUser = Vector3{0, 1.7f, 0} - at;
    // Only the heading counts: from (3, 2, 0) the offset (-3, -0.3, 0) flattens to (-3, 0, 0), so
    // the expected front is (-1, 0, 0).
    toUser.y = 0;
    const Vector3 front = body.rotation() * Vector3::back();
    EXPECT_TRUE(engine::approximatelyEqual(front, toUser.normalized(), 1e-4f)) << front.toString();
    // Each light on the side facing the user.
    for (int i = 0; i < 6; ++i) {
      // An offset in world axes from the creature's origin. As the parent never turns, the lights
      // themselves have to move round it.
      const Vector3 light = alien.transform().getChild(i)->position() - at;
      EXPECT_GT(Vector3::dot(light, toUser), 0) << "light " << i + 1;
    }
  }
  // Its own object, the one its rigid body moves, never turns.
  EXPECT_EQ(alien.transform().rotation(), engine::Quaternion::identity());
}

}  // namespace
}  // namespace scenes
