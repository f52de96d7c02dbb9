/*
 * Formats vectors as text, measures angles, projects onto lines and planes, and steps a point
 * towards a target by a capped distance or with damping. Near-zero lengths are tested before they
 * are divided by. No state is kept here; the damped step carries its velocity between calls in the
 * caller's variable.
 */
#include "engine/math/vector.h"

#include <algorithm>

#include "engine/math/format.h"

namespace engine {

std::string Vector3::toString() const {
  // Appended piecewise: GCC 12 at -O3 misreports `"(" + std::string` as overlapping memcpy.
  std::string text;
  text.reserve(32);
  text.append("(").append(formatFixed(x, 2)).append(", ").append(formatFixed(y, 2));
  text.append(", ").append(formatFixed(z, 2)).append(")");
  return text;
}

float Vector3::angle(Vector3 a, Vector3 b) {
  const float denominator = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the ratio just past 1 for parallel vectors, and acos would then return NaN.
  const float cosine = mathf::clamp(dot(a, b) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * mathf::kRad2Deg;
}

Vector3 Vector3::project(Vector3 v, Vector3 onNormal) {
  const float sqr = onNormal.sqrMagnitude();
  if (sqr < mathf::kEpsilon) return zero();
  return onNormal * (dot(v, onNormal) / sqr);
}

Vector3 Vector3::projectOnPlane(Vector3 v, Vector3 planeNormal) {
  return v - project(v, planeNormal);
}

Vector3 Vector3::moveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  const Vector3 toTarget = target - current;
  const float dist = toTarget.magnitude();
  if (dist <= maxDistanceDelta || dist == 0.0f) return target;
  // With 10 units to go and a limit of 4 the scale is 0.4, so the step covers 4 units.
  return current + toTarget * (maxDistanceDelta / dist);
}

Vector3 Vector3::smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  if (deltaTime <= 0.0f) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A rational approximation of exp(-x), which stays between 0 and 1 for positive x however long
  // the frame.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  const Vector3 originalTarget = target;
  Vector3 change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  const float sqrChange = change.sqrMagnitude();
  if (sqrChange > maxChange * maxChange) change = change * (maxChange / std::sqrt(sqrChange));
  // Re-derives the target from the limited change, so the spring pulls towards a point at most
  // maxChange away.
  target = current - change;

  const Vector3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  Vector3 output = target + (change + temp) * decay;

  // Never step past the original target.
  if (dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    velocity = zero();
  }
  return output;
}

}  // namespace engine
