/*
 * Applies one frame of steering in a fixed order: push or damp, turn or damp, then cap both
 * speeds. Pushing and turning are decided separately, so the rig can turn while it coasts. The
 * caps come last and act on the velocities the body reports at that point.
 */
#include "exercises/arm_steering.h"

#include <cmath>

#include "engine/core/logger.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"

namespace exercises {

using engine::Vector3;

namespace {
const Vector3 kPivotBelowHead{0, 0.33f, 0};
constexpr float kRelaxedDamping = 0.05f;  // of the velocity, per frame
constexpr float kTurnDamping = 1.2f;      // divisor of the turning speed, per frame
}  // namespace

Vector3 steeringVector(Vector3 head, Vector3 left, Vector3 right) {
  const Vector3 pivot = head - kPivotBelowHead;
  // Opposite arms cancel out: hands 0.5 m to the left and right of the pivot sum to zero, which
  // counts as relaxed.
  Vector3 sp = (left - pivot) + (right - pivot);
  sp.y = engine::mathf::clamp(sp.y, -100.0f, 100.0f);
  return sp;
}

Vector3 steeringForce(Vector3 SP) {
  const float reach = SP.magnitude();
  // SP already carries one factor of the reach, so a level reach of 0.5 gives a force of 0.25 and
  // a reach of 1 gives 4.
  Vector3 f = SP * (4 * reach * reach * reach);
  f.y *= f.y > 0 ? 0.5f : 0.6f;
  return f;
}

SteeringOutput steer(engine::Rigidbody& body, const SteeringInput& in, engine::Logger& log) {
  SteeringOutput out;
  out.SP = steeringVector(in.head, in.left, in.right);
  if (out.SP.magnitude() > kSteeringDeadZone) {
    // The divisor must not be zero.
    body.addForce(steeringForce(out.SP) / in.divisor, engine::ForceMode::Force);
  } else {
    const Vector3 v = body.velocity();
    log.info(v.toString());
    // Takes off a twentieth per call, so 2 m/s becomes 1.9; how fast the rig stops depends on how
    // often this runs.
    body.addForce(v * -kRelaxedDamping, engine::ForceMode::VelocityChange);
  }

  const Vector3 pivot = in.head - kPivotBelowHead;
  out.ang = (in.left - pivot).magnitude() - (in.right - pivot).magnitude();
  if (std::abs(out.ang) > kTurningDeadZone) {
    // With the left arm at 0.6 m and the right at 0.4 m, ang is 0.2 and the default coefficient
    // gives a torque of -0.004 about the vertical.
    body.addTorque(Vector3::up() * (-2 * in.coeffTorque * out.ang), engine::ForceMode::Force);
  } else {
    body.setAngularVelocity(body.angularVelocity() / kTurnDamping);
  }

  const Vector3 v = body.velocity();
  // Comparing squares needs no root, and the division below runs only for a speed above the cap,
  // so never for a zero one.
  if (v.sqrMagnitude() > in.maxSpeed * in.maxSpeed)
    body.setVelocity(v / v.magnitude() * in.maxSpeed);
  const Vector3 w = body.angularVelocity();
  if (w.sqrMagnitude() > kMaxTurnRate * kMaxTurnRate) {
    body.setAngularVelocity(w / w.magnitude() * kMaxTurnRate);
  }
  return out;
}

}  // namespace exercises
