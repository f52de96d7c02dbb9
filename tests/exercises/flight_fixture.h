// A rig for the flight tests: a rigid body without gravity carrying a head and two hands whose
// positions the tests set relative to the rig.
#pragma once

#include "engine/core/world.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace exercises_test {

// One physics step a frame.
inline constexpr float kFlightFrame = 0.02f;

struct FlightRig {
  explicit FlightRig(engine::World& w) : world(w) {
    body.setUseGravity(false);
    auto& shape = object.addComponent<engine::SphereCollider>();
    shape.setRadius(0.3f);
    shape.setCenter({0, 1, 0});
    object.setTag("Player");
    head.transform().setLocalPosition({0, 1.7f, 0});
    relax();
  }
  // Hands `reach` metres ahead of the pivot (0.33 m below the head), `spread` apart.
  void armsForward(float reach, float spread = 0.4f) {
    left.transform().setLocalPosition({-spread / 2, 1.37f, reach});
    right.transform().setLocalPosition({spread / 2, 1.37f, reach});
  }
  // Hands hanging by the body: |SP| well inside the dead zone.
  void relax() {
    left.transform().setLocalPosition({-0.05f, 1.3f, 0.02f});
    right.transform().setLocalPosition({0.05f, 1.3f, 0.02f});
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(kFlightFrame);
  }

  engine::World& world;
  engine::SceneObject& object = world.createObject("Rig");
  engine::Rigidbody& body = object.addComponent<engine::Rigidbody>();
  engine::SceneObject& head = world.createObject("Head", &object.transform());
  engine::SceneObject& left = world.createObject("LeftHand", &object.transform());
  engine::SceneObject& right = world.createObject("RightHand", &object.transform());
};

}  // namespace exercises_test
