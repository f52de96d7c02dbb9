// A world with its physics service and helpers that build boxes, spheres and bodies, stepping
// at 72 frames per second.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine::test {

inline constexpr float kFrame = 1.0f / 72.0f;

// Writes every trigger callback as "<what>:<other object's name>".
class TriggerLog : public Component {
 public:
  TriggerLog() = default;
  explicit TriggerLog(std::vector<std::string>& out) : out_(&out) {}
  void onTriggerEnter(Collider& other) override { note("enter", other); }
  void onTriggerStay(Collider& other) override { note("stay", other); }
  void onTriggerExit(Collider& other) override { note("exit", other); }

 private:
  void note(const char* what, Collider& other) {
    if (out_) out_->push_back(std::string(what) + ":" + other.sceneObject().name());
  }
  std::vector<std::string>* out_ = nullptr;
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : physics(world.service<Physics>()) {}

  SceneObject& object(const std::string& name, const Vector3& position,
                      Transform* parent = nullptr) {
    SceneObject& o = world.createObject(name, parent);
    o.transform().setPosition(position);
    return o;
  }
  BoxCollider& box(const std::string& name, const Vector3& position,
                   const Vector3& size = Vector3::one(), int layer = 0) {
    SceneObject& o = object(name, position);
    o.setLayer(layer);
    auto& b = o.addComponent<BoxCollider>();
    b.setSize(size);
    return b;
  }
  // A sphere body without gravity, so tests control every force.
  Rigidbody& ball(const std::string& name, const Vector3& position, float radius = 0.5f) {
    SceneObject& o = object(name, position);
    o.addComponent<SphereCollider>().setRadius(radius);
    auto& rb = o.addComponent<Rigidbody>();
    rb.setUseGravity(false);
    return rb;
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) world.step(kFrame);
  }
  // 72 frames make one second, 50 physics steps of 0.02 s.
  void seconds(float s) { frames(static_cast<int>(s * 72.0f + 0.5f)); }

  std::vector<std::string> log;  // before the world: its teardown still reports exits
  World world;
  Physics& physics;
};

}  // namespace engine::test
