// The desktop demo's first-person walker: the mouse turns the player about its up axis and tilts
// its camera (never past straight up or down), the keyboard walks it along its own axes, the
// "Jump" button launches it from the ground, and gravity pulls it down, all through the
// character controller on the player's object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace engine {
class CharacterController;
class Transform;
}  // namespace engine

class PlayerControls : public engine::Component {
 public:
  float speed = 6;           // metres per second
  float jumpSpeed = 8;       // metres per second, upwards
  float rotateSpeed = 0.8f;  // degrees per unit of mouse axis, per frame
  float gravity = 20;        // metres per second squared

  // The velocity of the last frame, world space.
  const engine::Vector3& velocity() const { return moveDirection; }

 protected:
  void start() override;
  void update() override;

 private:
  engine::Vector3 moveDirection;
  engine::Ref<engine::CharacterController> controller;
  engine::Ref<engine::Transform> playerCamera;
};
