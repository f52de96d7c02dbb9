// Puts its object where a target object is, every frame: the world position and, optionally,
// the world rotation.
#pragma once

#include "engine/core/component.h"

namespace Quendal::Luminarch {

class PortalUtil_FollowTransform : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> Target;
  bool FollowRotation = true;

  // One follow step; the component takes it every frame.
  void Follow();

 protected:
  void update() override { Follow(); }
};

}  // namespace Quendal::Luminarch
