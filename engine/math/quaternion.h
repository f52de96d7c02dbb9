// Unit quaternions for orientations and rotations. Angles are in degrees; Euler angles
// rotate about z first, then x, then y (roll, pitch, yaw in the left-handed world).
#pragma once

#include "engine/math/vector.h"

namespace engine {

struct Quaternion {
  float x{}, y{}, z{}, w{1.0f};

  static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  // angleAxis(y, up) * angleAxis(x, right) * angleAxis(z, forward).
  static Quaternion euler(float xDeg, float yDeg, float zDeg);
  static Quaternion euler(Vector3 deg) { return euler(deg.x, deg.y, deg.z); }
  // Inverse of euler(): each angle in [0, 360), x read back within [0, 90] or [270, 360).
  // At x = +-90 only y - z (or y + z) is defined; z is then reported as 0.
  Vector3 eulerAngles() const;

  // Rotation of deg degrees about axis (normalised here); identity for a zero axis.
  static Quaternion angleAxis(float deg, Vector3 axis);
  // deg in [0, 360]; axis is right() when the rotation is (nearly) the identity.
  void toAngleAxis(float& deg, Vector3& axis) const;

  // Rotation whose +z is forward and whose +y lies in the plane of up and forward.
  // Zero forward gives identity; forward parallel to up falls back to the shortest
  // rotation from +z to forward.
  static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
  // Rotation whose columns are the given orthonormal right, up and forward axes.
  static Quaternion fromBasis(Vector3 right, Vector3 up, Vector3 forward);
  // Shortest rotation taking direction a to direction b.
  static Quaternion fromToRotation(Vector3 a, Vector3 b);

  static Quaternion inverse(Quaternion q);
  // Unit length copy; identity when the length is (nearly) zero.
  Quaternion normalized() const;

  static constexpr float dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees needed to rotate a onto b, 0..180.
  static float angle(Quaternion a, Quaternion b);

  // Spherical interpolation along the shorter arc; t clamped to 0..1.
  static Quaternion slerp(Quaternion a, Quaternion b, float t);
  static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t);
  // Normalised linear interpolation along the shorter arc; t clamped to 0..1.
  static Quaternion lerp(Quaternion a, Quaternion b, float t);
  static Quaternion lerpUnclamped(Quaternion a, Quaternion b, float t);
  // Turns from towards to by at most maxDegrees, never past to.
  static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegrees);

  constexpr bool operator==(const Quaternion&) const = default;
};

// Hamilton product: (a * b) * v rotates v by b first, then by a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
      a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by the unit quaternion q (q v q^-1).
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
  const Vector3 u{q.x, q.y, q.z};
  const Vector3 t = 2.0f * Vector3::cross(u, v);
  return v + q.w * t + Vector3::cross(u, t);
}

}  // namespace engine
