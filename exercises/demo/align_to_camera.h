// Moves its object once to where a camera stands, as soon as that camera has left the world
// origin (where a headset camera sits before tracking starts), then switches itself off.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

class AlignToCamera : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> Cam;

 protected:
  void update() override;
};
