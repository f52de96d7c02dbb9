// The IK avatar's root: late in each frame it hangs below the head's IK target, turns a fixed
// fraction of the way toward the tracked head's yaw, and copies the tracked head and hands onto
// their IK targets.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

// One tracked source and the IK target that follows it.
struct _VRMap {
  engine::Ref<engine::Transform> vrTarget;
  engine::Ref<engine::Transform> ikTarget;
  engine::Vector3 trackingPositionOffset;  // in vrTarget's local space
  engine::Vector3 trackingRotationOffset;  // Euler degrees, after vrTarget's rotation

  // Does nothing while either transform is missing.
  void Map() const;
};

class IKTargetFollowVRRig : public engine::Component {
 public:
  float turnSmoothness = 0.1f;  // 0 … 1, per frame
  _VRMap head;
  _VRMap leftHand;
  _VRMap rightHand;
  engine::Vector3 headBodyPositionOffset;  // body position relative to the head's IK target

 protected:
  void lateUpdate() override;
};
