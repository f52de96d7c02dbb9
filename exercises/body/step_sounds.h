// Footstep sound while the player walks with the movement axes: the object's audio source stops
// as soon as "Horizontal" and "Vertical" both read exactly 0 and starts again on any other value.
#pragma once

#include "engine/core/component.h"

class StepSounds : public engine::Component {
 protected:
  void update() override;
};
