/*
 * Flies moveTarget along the axes of lookTarget and turns this component's own transform with the
 * rotate action. Movement needs both targets but no locked cursor; turning happens only while the
 * cursor is locked and hidden, a state the last step of update sets.
 */
#include "portal/examples/portal_example_camera_controller.h"

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace Quendal::Luminarch {

using engine::Vector3;

void PortalExampleCameraController::onEnable() {
  for (engine::InputAction* action :
       {&moveAction, &xrControllerAction, &rotateAction, &toggleMouseLookAction}) {
    action->enable(world());
  }
}

void PortalExampleCameraController::onDisable() {
  for (engine::InputAction* action :
       {&moveAction, &xrControllerAction, &rotateAction, &toggleMouseLookAction}) {
    action->disable();
  }
}

void PortalExampleCameraController::update() {
  const float t = world().time().deltaTime();
  engine::Transform* look = lookTarget.get();
  engine::Transform* move = moveTarget.get();
  if (look != nullptr && move != nullptr) {
    const engine::Vector2 stick = xrControllerAction.readValueVector2();
    const Vector3 keys = moveAction.readValueVector3();
    // Stick and keys are added one after the other, so using both moves faster than either alone.
    move->setPosition(move->position() + Speed * look->forward() * t * stick.y);
    move->setPosition(move->position() + Speed * look->right() * t * stick.x);
    move->setPosition(move->position() + Speed * look->forward() * t * keys.z);
    move->setPosition(move->position() + Speed * look->right() * t * keys.x);
    move->setPosition(move->position() + Speed * look->up() * t * keys.y);
  }

  engine::Input& input = world().service<engine::Input>();
  if (input.cursorLockState() == engine::CursorLockMode::Locked && !input.cursorVisible()) {
    // The angles are read back each frame, so turns made by other code are kept.
    const Vector3 euler = transform().localEulerAngles();
    const engine::Vector2 turn = rotateAction.readValueVector2();
    _rotation.y = euler.y + turn.x * t * MouseSpeed;
    _rotation.x = euler.x - t * turn.y * MouseSpeed;
    const float z = euler.z;
    // Roll is brought back to level by 4 % a frame, the short way round: 350 gives r = 10 and
    // becomes 350.4, while 10 gives -10 and becomes 9.6.
    const float r = z > 180 ? 360 - z : -z;
    transform().setLocalEulerAngles({_rotation.x, _rotation.y, z + 0.04f * r});
  }

  // Checked after the turn, so turning begins in the frame after the lock.
  if (toggleMouseLookAction.readValueFloat() > 0) {
    input.setCursorLockState(engine::CursorLockMode::Locked);
    input.setCursorVisible(false);
  }
}

}  // namespace Quendal::Luminarch
