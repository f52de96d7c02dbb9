// Spins an object about the chosen local axes by `speed` degrees every frame (not per second).
#pragma once

#include "engine/core/component.h"

class Rotate : public engine::Component {
 public:
  bool x = false, y = false, z = false;
  float speed = 0;  // degrees per frame

 protected:
  void update() override;
};
