// A fly-and-look camera for portal test scenes: input actions move a target transform along the
// look target's axes (keyboard, or a headset controller's stick), and while the cursor is locked
// the mouse turns the camera, easing any roll back to level.
#pragma once

#include "engine/core/component.h"
#include "engine/input/input_action.h"
#include "engine/math/vector.h"

namespace Quendal::Luminarch {

class PortalExampleCameraController : public engine::Component {
 public:
  engine::Vector2 _rotation;  // pitch x, yaw y
  float Speed = 1;
  float MouseSpeed = 4;
  engine::Ref<engine::Transform> lookTarget;
  engine::Ref<engine::Transform> moveTarget;
  // z forward, x right, y up.
  engine::InputAction moveAction{"move", engine::InputActionType::Value3D};
  // y forward, x right.
  engine::InputAction xrControllerAction{"xrController", engine::InputActionType::Value2D};
  engine::InputAction rotateAction{"rotate", engine::InputActionType::Value2D};
  // Leaves the free cursor for mouse look.
  engine::InputAction toggleMouseLookAction{"toggleMouseLook", engine::InputActionType::Button};

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;
};

}  // namespace Quendal::Luminarch
