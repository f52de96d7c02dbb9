/*
 * Carries points, rotations, directions and scale from one portal surface's frame to its
 * partner's, using just the two transforms passed in and keeping no state.
 */
#include "portal/transform_through_portal.h"

#include "portal/portal.h"

namespace Quendal::Luminarch::TransformThroughPortal {

using engine::Quaternion;
using engine::Vector3;

Vector3 point(const engine::Transform& entry, const engine::Transform& partner, const Vector3& p) {
  const Vector3 local = entry.inverseTransformPoint(p);
  return partner.transformPoint(Portal::halfTurn * local);
}

Quaternion rotation(const engine::Transform& entry, const engine::Transform& partner,
                    const Quaternion& r) {
  // Reads right to left: undo the entry's rotation, apply the half turn, then add the partner's.
  // Quaternion products don't commute, so the order matters.
  return partner.rotation() * Portal::halfTurn * Quaternion::inverse(entry.rotation()) * r;
}

Vector3 direction(const engine::Transform& entry, const engine::Transform& partner,
                  const Vector3& v) {
  return partner.rotation() * Portal::halfTurn * Quaternion::inverse(entry.rotation()) * v;
}

float scaleRatio(const engine::Transform& entry, const engine::Transform& partner) {
  // Entry x scale must not be zero. Scales 2 and 1 give 0.5.
  return partner.lossyScale().x / entry.lossyScale().x;
}

}  // namespace Quendal::Luminarch::TransformThroughPortal
