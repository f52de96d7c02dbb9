// The demo's teleporter: the back-plane test, the mapping to the partner, and the layers of what
// enters and leaves; and a character controller walked through a pair by the physics steps.
#include "exercises/demo/teleporter.h"

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/sphere_collider.h"
#include "tests/exercises/demo/demo_test_support.h"

namespace demo_test {
namespace {

using engine::Quaternion;
using engine::Vector3;

class TeleporterTest : public ::testing::Test {
 protected:
  TeleporterTest() {
    here.Other = there;
    there.Other = here;
    for (Teleporter* t : {&here, &there}) {
      auto& box = t->sceneObject().addComponent<engine::BoxCollider>();
      box.setIsTrigger(true);
      box.setSize({1.4f, 2.2f, 1.2f});
    }
    // Facing +x on a wall at x = -4; facing -z on a wall at z = 20.
    here.transform().setPosition({-3.4f, 1.5f, -2});
    here.transform().setRotation(Quaternion::euler(0, 90, 0));
    there.transform().setPosition({0, 1.5f, 19.4f});
    there.transform().setRotation(Quaternion::euler(0, 180, 0));
  }

  test_support::QuietWorld world;
  Teleporter& here = world.createObject("Here").addComponent<Teleporter>();
  Teleporter& there = world.createObject("There").addComponent<Teleporter>();
  engine::SceneObject& visitor = world.createObject("Visitor");
  engine::SphereCollider& body = visitor.addComponent<engine::SphereCollider>();
};

TEST_F(TeleporterTest, OnlyWhatIsBehindTheBackPlaneIsSentToThePartner) {
  const struct {
    Vector3 local;  // in the teleporter's space
    bool sent;
  } cases[] = {{{0.2f, -0.4f, 0.3f}, false},
               {{0.2f, -0.4f, 0}, false},
               {{0.2f, -0.4f, -0.01f}, true},
               {{-0.5f, 0.1f, -0.5f}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local.toString());
    const Vector3 start = here.transform().transformPoint(c.local);
    // Walking into the teleporter: facing along its -z.
    const Quaternion facing = here.transform().rotation() * Quaternion::euler(0, 180, 0);
    visitor.transform().setPositionAndRotation(start, facing);
    here.onTriggerStay(body);
    if (!c.sent) {
      EXPECT_EQ(visitor.transform().position(), start);
      continue;
    }
    const Vector3 local = there.transform().inverseTransformPoint(visitor.transform().position());
    EXPECT_TRUE(Vector3::distance(local, {-c.local.x, c.local.y, -c.local.z}) < 1e-4f)
        << local.toString();
    // Out of the partner's front, facing away from it along its +z, and not sent back.
    EXPECT_TRUE(Vector3::distance(visitor.transform().forward(), there.transform().forward()) <
                1e-4f);
    const Vector3 arrived = visitor.transform().position();
    there.onTriggerStay(body);
    EXPECT_EQ(visitor.transform().position(), arrived);
  }
}

TEST_F(TeleporterTest, WhatLeavesEndsOnLayerEightWhateverItHadBefore) {
  for (int before : {0, 3, 8, 9, 10}) {
    visitor.setLayer(before);
    here.onTriggerEnter(body);
    EXPECT_EQ(visitor.layer(), Teleporter::kInsideLayer);
    here.onTriggerExit(body);
    EXPECT_EQ(visitor.layer(), Teleporter::kOutsideLayer);
  }
}

TEST_F(TeleporterTest, ACharacterWalkingInComesOutOfThePartnerOnce) {
  world.destroyImmediate(body);
  box(world, "Floor", {0, -0.5f, 8}, {20, 1, 40});
  engine::SceneObject& walker = world.createObject("Walker");
  walker.setLayer(Teleporter::kOutsideLayer);
  auto& controller = walker.addComponent<engine::CharacterController>();
  controller.setRadius(0.4f);
  walker.transform().setPosition({-1, 1.08f, -2});
  int teleports = 0;
  Vector3 last = walker.transform().position();
  bool inside = false;
  for (int i = 0; i < 72; ++i) {
    controller.move({-3 * kFrame, -0.05f, 0});  // along -x, into `here`
    world.step(kFrame);
    const Vector3 p = walker.transform().position();
    if (Vector3::distance(p, last) > 1) ++teleports;
    last = p;
    if (walker.layer() == Teleporter::kInsideLayer) inside = true;
    if (teleports > 0) break;
  }
  EXPECT_TRUE(inside);
  ASSERT_EQ(teleports, 1);
  const Vector3 local = there.transform().inverseTransformPoint(last);
  EXPECT_GT(local.z, 0);
  EXPECT_LT(local.z, 0.6f);
  // Walking on out of the partner's front (along -z) leaves its trigger onto layer 8.
  for (int i = 0; i < 72; ++i) {
    controller.move({0, -0.05f, -3 * kFrame});
    world.step(kFrame);
    EXPECT_LT(Vector3::distance(walker.transform().position(), last), 1.0f);
    last = walker.transform().position();
  }
  EXPECT_EQ(walker.layer(), Teleporter::kOutsideLayer);
  EXPECT_LT(last.z, 17.0f);
}

}  // namespace
}  // namespace demo_test
