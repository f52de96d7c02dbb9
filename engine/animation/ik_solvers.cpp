#include "engine/animation/ik_solvers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {

// Lengths below this are taken as no limb at all.
constexpr float kTinyLength = 1e-6f;

// A unit vector perpendicular to the unit vector n.
Vector3 anyPerpendicular(Vector3 n) {
  Vector3 p = Vector3::cross(n, Vector3::up());
  if (p.sqrMagnitude() < 1e-6f) p = Vector3::cross(n, Vector3::right());
  return p.normalized();
}

// The part of v across the unit direction n, normalised; zero when v (nearly) lies along n.
Vector3 across(Vector3 v, Vector3 n, float minLength) {
  const Vector3 p = v - n * Vector3::dot(v, n);
  const float length = p.magnitude();
  return length > minLength ? p / length : Vector3::zero();
}

void turnWorld(Transform& t, const Quaternion& delta) { t.setRotation(delta * t.rotation()); }

}  // namespace

Quaternion shortestRotation(Vector3 a, Vector3 b) {
  const float la = a.magnitude(), lb = b.magnitude();
  if (la < kTinyLength || lb < kTinyLength) return Quaternion::identity();
  const Vector3 from = a / la, to = b / lb;
  const float d = Vector3::dot(from, to);
  if (d < -1.0f + 1e-6f) return Quaternion::angleAxis(180.0f, anyPerpendicular(from));
  const Vector3 c = Vector3::cross(from, to);
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

void solveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end, Vector3 target,
                    Vector3 bendHint) {
  const Vector3 a = upper.position();
  const Vector3 b = lower.position();
  const Vector3 c = end.position();
  const float l1 = Vector3::distance(a, b);
  const float l2 = Vector3::distance(b, c);
  const Vector3 toTarget = target - a;
  const float distance = toTarget.magnitude();
  if (l1 < kTinyLength || l2 < kTinyLength || distance < kTinyLength) return;
  const Vector3 dir = toTarget / distance;

  // Where the middle joint sits off the line from the root to the end: the plane the limb bends
  // in now. A (nearly) straight limb has none and bends toward the hint.
  const Vector3 rootToEnd = (c - a).normalized();
  Vector3 bend =
      rootToEnd == Vector3::zero() ? Vector3::zero() : across(b - a, rootToEnd, 1e-3f * l1);
  bend = across(bend, dir, 1e-3f);
  if (bend == Vector3::zero()) bend = across(bendHint, dir, 1e-3f);
  if (bend == Vector3::zero()) bend = anyPerpendicular(dir);

  // Law of cosines on the triangle root, middle, end, with the reach clamped to what the limb
  // can span: out of reach it lies straight along dir.
  const float reach = mathf::clamp(distance, std::fabs(l1 - l2) + kTinyLength, l1 + l2);
  const float cosine =
      mathf::clamp((l1 * l1 + reach * reach - l2 * l2) / (2.0f * l1 * reach), -1.0f, 1.0f);
  const float sine = std::sqrt(std::max(0.0f, 1.0f - cosine * cosine));
  const Vector3 middle = a + dir * (l1 * cosine) + bend * (l1 * sine);
  const Vector3 endGoal = a + dir * reach;

  turnWorld(upper, shortestRotation(b - a, middle - a));
  const Vector3 b2 = lower.position();
  turnWorld(lower, shortestRotation(end.position() - b2, endGoal - b2));
}

void solveLookAt(Transform* neck, Transform& head, Vector3 headForward, Vector3 target,
                 float weight) {
  weight = mathf::clamp01(weight);
  if (weight <= 0) return;
  const Vector3 facing = (head.rotation() * headForward).normalized();
  if (facing == Vector3::zero()) return;

  // The direction the head ends up facing: from its first facing toward the target, limited.
  auto turnedToward = [&](Vector3 toTarget) {
    const Vector3 d = toTarget.normalized();
    if (d == Vector3::zero()) return facing;
    Vector3 axis = Vector3::cross(facing, d);
    const float angle = Vector3::angle(facing, d);
    if (axis.sqrMagnitude() < 1e-12f) {
      if (angle < 90.0f) return facing;
      axis = head.rotation() * Vector3::up();  // straight behind: turn about the head's up
    }
    return Quaternion::angleAxis(std::min(angle, kLookAtMaxAngle) * weight, axis) * facing;
  };

  if (neck != nullptr) {
    const Vector3 goal = turnedToward(target - head.position());
    const Quaternion full = shortestRotation(facing, goal);
    turnWorld(*neck, Quaternion::slerp(Quaternion::identity(), full, kLookAtNeckShare));
  }
  // The neck moved the head: aim again from where it is now.
  const Vector3 goal = turnedToward(target - head.position());
  turnWorld(head, shortestRotation(head.rotation() * headForward, goal));
}

}  // namespace engine
