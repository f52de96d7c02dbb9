// Gives an object a random yaw on its first frame, so copies of one object look different.
#pragma once

#include "engine/core/component.h"

class RandomAppaance : public engine::Component {
 protected:
  void start() override;
};
