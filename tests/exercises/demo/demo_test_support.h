// What the desktop demo's tests share: a quiet world with a floor, a first-person player on its
// character controller with its camera (the main camera), and boxes on chosen layers.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/vector.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"

namespace engine {
class Camera;
class CharacterController;
}  // namespace engine
class PlayerControls;

namespace demo_test {

using test_support::kFrame;

// A box collider `size` across at `centre` on `layer`.
engine::SceneObject& box(engine::World& world, const std::string& name, engine::Vector3 centre,
                         engine::Vector3 size, int layer = 0);

struct DemoWorld {
  DemoWorld();

  engine::InputFeed& feed() { return world.service<engine::Input>().feed(); }

  test_support::QuietWorld world;
  engine::SceneObject& floor;
  engine::SceneObject& player;
  engine::SceneObject& head;
  engine::CharacterController& controller;
  engine::Camera& camera;
  PlayerControls& controls;
};

}  // namespace demo_test
