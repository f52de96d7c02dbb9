// Drifts its object by a fixed step every frame (not scaled by the frame time).
#pragma once

#include "engine/core/component.h"
#include "engine/math/vector.h"

class TranslatePosition : public engine::Component {
 public:
  engine::Vector3 direction;  // metres per frame

 protected:
  void update() override;
};
