// Keeps its object at a fixed offset from another object, each frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"

class FollowPos : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  engine::Vector3 offset;

 protected:
  void update() override;
};
