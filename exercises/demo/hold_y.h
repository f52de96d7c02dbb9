// Keeps an object level: on its first frame its rotation becomes the identity and the headset
// recentres its tracking; each frame the rotation eases toward the one that keeps only its own
// yaw (pitch and roll zero).
#pragma once

#include "engine/core/component.h"

class HoldY : public engine::Component {
 public:
  float speed = 1;  // fraction of the way per second

 protected:
  void start() override;
  void update() override;
};
