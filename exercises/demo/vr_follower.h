// A panel that trails a tracked object and fades out: each frame it moves and turns a fixed
// fraction of the way from its last pose toward the followed object's, and the canvas group on
// its object takes the alpha 16 − seconds alive, so the panel fades during its sixteenth second.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

class VRFollower : public engine::Component {
 public:
  engine::Ref<engine::Transform> T;  // the object followed
  float smooth = 0;                  // fraction of the way per frame, 0 … 1
  engine::Vector3 previousPos;
  engine::Quaternion previousRot;
  float time = 0;  // seconds of frames seen

 protected:
  void update() override;
};
