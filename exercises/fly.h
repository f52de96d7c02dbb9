// The arm-steered flight of the tunnel scene: nothing happens until `ready` is set; then each
// frame the rig's rigid body is pushed and turned by arm posture, with the force divided by
// `brake` and the speed capped at `MaxSpeed`.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vector.h"

class fly : public engine::Component {
 public:
  bool ready = false;
  engine::Ref<engine::Transform> left;
  engine::Ref<engine::Transform> right;
  engine::Ref<engine::Transform> head;
  engine::Vector3 SP;
  float ang = 0;
  float coeffTorque = 0.01f;
  float brake = 1;
  float MaxSpeed = 4;

 protected:
  void update() override;
};
