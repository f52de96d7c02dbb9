// Keeps an object turned toward the main camera about the vertical only: on its first frame it
// takes the main camera's transform as its target, then each frame looks at the target's point
// at its own height.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

class faceto : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;

 protected:
  void start() override;
  void update() override;
};
