#include "exercises/demo/player_controls.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/render/camera.h"

using engine::Vector3;

void PlayerControls::start() {
  controller = getComponent<engine::CharacterController>();
  if (auto* camera = getComponentInChildren<engine::Camera>()) playerCamera = camera->transform();
}

void PlayerControls::update() {
  const engine::Input& input = world().service<engine::Input>();
  const float dt = world().time().deltaTime();

  // Look: the body turns, the camera tilts; a tilt that went over the top (the camera's yaw
  // flips to 180) is taken back, so the pitch stays within a quarter turn of level.
  const float turn = input.getAxis("Mouse X") * rotateSpeed;
  const float tilt = input.getAxis("Mouse Y") * rotateSpeed;
  transform().rotate(Vector3::up(), turn, engine::Space::Self);
  playerCamera->rotate(Vector3::right(), -tilt, engine::Space::Self);
  if (playerCamera->localEulerAngles().y != 0.0f) {
    playerCamera->rotate(Vector3::right(), tilt, engine::Space::Self);
  }

  // Walk along the body's axes, keeping last frame's vertical speed.
  moveDirection = transform().transformDirection(
      {input.getAxis("Horizontal") * speed, moveDirection.y, input.getAxis("Vertical") * speed});
  if (controller->isGrounded()) moveDirection.y = input.getButton("Jump") ? jumpSpeed : 0.0f;
  moveDirection.y -= gravity * dt;
  controller->move(moveDirection * dt);
}
