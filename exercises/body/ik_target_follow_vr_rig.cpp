/*
 * Each frame the body is placed from the head's IK target first, then turned, and the three
 * targets are rewritten from their tracked sources last. If the targets hang under the body,
 * moving it drags them along, and the mapping at the end puts them back at their world poses.
 */
#include "exercises/body/ik_target_follow_vr_rig.h"

#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"

using engine::Quaternion;
using engine::Vector3;

void _VRMap::Map() const {
  engine::Transform* source = vrTarget.get();
  engine::Transform* target = ikTarget.get();
  if (source == nullptr || target == nullptr) return;
  target->setPositionAndRotation(source->transformPoint(trackingPositionOffset),
                                 source->rotation() * Quaternion::euler(trackingRotationOffset));
}

void IKTargetFollowVRRig::lateUpdate() {
  engine::Transform& body = transform();
  // Where last frame's mapping left the head target.
  if (const engine::Transform* headTarget = head.ikTarget.get()) {
    body.setPosition(headTarget->position() + headBodyPositionOffset);
  }
  if (const engine::Transform* tracked = head.vrTarget.get()) {
    const Vector3 own = body.eulerAngles();
    // Pitch and roll come from the body itself, so nodding or tilting the head does not tip it.
    const Quaternion facing = Quaternion::euler(own.x, tracked->eulerAngles().y, own.z);
    body.setRotation(
        Quaternion::lerp(body.rotation(), facing, engine::mathf::clamp01(turnSmoothness)));
  }
  head.Map();
  leftHand.Map();
  rightHand.Map();
}
