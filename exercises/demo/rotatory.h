// Tumbles an object: its local Euler angles gain `speed` degrees about x and y every frame.
#pragma once

#include "engine/core/component.h"

class Rotatory : public engine::Component {
 public:
  float speed = 0;  // degrees per frame

 protected:
  void update() override;
};
