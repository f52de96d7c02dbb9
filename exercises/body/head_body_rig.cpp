/*
 * Takes the body's offset from the head constraint once in start(), then in each physics step
 * moves the body, turns it and maps the head and hands. The maps run last because moving the body
 * afterwards would carry along any rig target parented under it. Without a constraint the whole
 * step is skipped, maps included.
 */
#include "exercises/body/head_body_rig.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"

using engine::Quaternion;
using engine::Vector3;

void VRMap::Map() const {
  engine::Transform* source = VRTarget.get();
  engine::Transform* target = rigTarget.get();
  if (source == nullptr || target == nullptr) return;
  target->setPositionAndRotation(source->transformPoint(positionOffset),
                                 source->rotation() * Quaternion::euler(rotationOffset));
}

void HeadBodyRig::start() {
  if (const engine::Transform* constraint = headConstraint.get()) {
    // A world-space difference that is not turned with the head, so tilting the head does not
    // swing the body around it.
    offset = transform().position() - constraint->position();
  }
}

void HeadBodyRig::fixedUpdate() {
  const engine::Transform* constraint = headConstraint.get();
  if (constraint == nullptr) return;
  engine::Transform& body = transform();
  body.setPosition(constraint->position() + offset);

  Vector3 axis;
  switch (forwardAxis) {
    case ForwardAxis::blue:
      axis = constraint->forward();
      break;
    case ForwardAxis::red:
      axis = constraint->right();
      break;
    default:
      axis = constraint->up();
      break;
  }
  // Dropping the vertical part keeps the body upright when the head tilts.
  const Vector3 flat = Vector3::projectOnPlane(axis, Vector3::up()).normalized();
  // With a factor of 1 and a step of 0.02 s, each step closes 2 percent of the remaining gap; the
  // clamp keeps a large factor from overshooting.
  const float k = engine::mathf::clamp01(world().time().deltaTime() * turnFactor);
  const Vector3 current = body.forward();
  const Vector3 turned = current + (flat - current) * k;
  // A head looking straight up or down gives no direction to turn to: the body keeps its facing
  // rather than snapping to the world's forward.
  if (turned.normalized() != Vector3::zero()) {
    body.setRotation(Quaternion::lookRotation(turned, Vector3::up()));
  }

  head.Map();
  rightHand.Map();
  leftHand.Map();
}
