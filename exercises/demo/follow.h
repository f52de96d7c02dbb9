// A companion that trails a target late in each frame: its position eases toward the target's
// with a critically damped spring, never below 1.5 m (nor above 1000 m), and its rotation
// turns toward the target's. Without a target it says so once and stays put.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

class Follow : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  float positionSmoothTime = 0.3f;  // seconds
  float rotationSmoothTime = 0.3f;  // seconds

 protected:
  void start() override;
  void lateUpdate() override;

 private:
  engine::Vector3 currentVelocity;
};
