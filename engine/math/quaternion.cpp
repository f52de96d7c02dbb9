#include "engine/math/quaternion.h"

#include <cmath>

namespace engine {
namespace {

constexpr double kRadToDegD = 180.0 / 3.14159265358979323846;

Quaternion scaled(Quaternion q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

Quaternion added(Quaternion a, Quaternion b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

// Wraps degrees into [0, 360) after rounding to float, which could otherwise yield 360.
float wrapDegrees(double deg) {
  double wrapped = std::fmod(deg, 360.0);
  if (wrapped < 0.0) wrapped += 360.0;
  const auto result = static_cast<float>(wrapped);
  return result >= 360.0f ? 0.0f : result;
}

}  // namespace

Quaternion Quaternion::angleAxis(float deg, Vector3 axis) {
  const Vector3 n = axis.normalized();
  if (n == Vector3::zero()) return identity();
  const float half = deg * mathf::kDeg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::euler(float xDeg, float yDeg, float zDeg) {
  return angleAxis(yDeg, Vector3::up()) * angleAxis(xDeg, Vector3::right()) *
         angleAxis(zDeg, Vector3::forward());
}

Vector3 Quaternion::eulerAngles() const {
  // Writing q = qy * qx * qz with half angles a (x), b (y), g (z) gives
  //   w + x = (cos a + sin a) cos(b - g),  y - z = (cos a + sin a) sin(b - g)
  //   w - x = (cos a - sin a) cos(b + g),  y + z = (cos a - sin a) sin(b + g)
  // Both factors are >= 0 for x in [-90, 90], so every angle comes from a
  // well-conditioned atan2, including near the x = +-90 singularity.
  double qx = x, qy = y, qz = z, qw = w;
  const double len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (len == 0.0) return Vector3::zero();
  qx /= len;
  qy /= len;
  qz /= len;
  qw /= len;

  const double m1 = std::hypot(qw + qx, qy - qz);  // cos a + sin a
  const double m2 = std::hypot(qw - qx, qy + qz);  // cos a - sin a
  const double halfX = std::atan2(m1 - m2, m1 + m2);
  double diff = std::atan2(qy - qz, qw + qx);  // b - g
  double sum = std::atan2(qy + qz, qw - qx);   // b + g
  constexpr double kSingular = 1e-6;
  if (m2 < kSingular) {
    sum = diff;  // x = +90: only y - z is defined, report z = 0
  } else if (m1 < kSingular) {
    diff = sum;  // x = -90: only y + z is defined, report z = 0
  }
  return {wrapDegrees(2.0 * halfX * kRadToDegD), wrapDegrees((sum + diff) * kRadToDegD),
          wrapDegrees((sum - diff) * kRadToDegD)};
}

void Quaternion::toAngleAxis(float& deg, Vector3& axis) const {
  const Quaternion q = normalized();
  const float s = std::sqrt(std::fmax(0.0f, 1.0f - q.w * q.w));
  if (s < 1e-6f) {
    deg = 0.0f;
    axis = Vector3::right();
    return;
  }
  deg = 2.0f * std::acos(mathf::clamp(q.w, -1.0f, 1.0f)) * mathf::kRad2Deg;
  axis = Vector3{q.x / s, q.y / s, q.z / s};
}

Quaternion Quaternion::fromBasis(Vector3 r, Vector3 u, Vector3 f) {
  // Shepperd's method: divide by the largest of the four candidates for accuracy.
  const float m00 = r.x, m10 = r.y, m20 = r.z;
  const float m01 = u.x, m11 = u.y, m21 = u.z;
  const float m02 = f.x, m12 = f.y, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.normalized();
  if (f == Vector3::zero()) return identity();
  const Vector3 r = Vector3::cross(up, f).normalized();
  if (r == Vector3::zero()) return fromToRotation(Vector3::forward(), f);
  return fromBasis(r, Vector3::cross(f, r), f);
}

Quaternion Quaternion::fromToRotation(Vector3 a, Vector3 b) {
  const Vector3 from = a.normalized();
  const Vector3 to = b.normalized();
  if (from == Vector3::zero() || to == Vector3::zero()) return identity();
  const float d = Vector3::dot(from, to);
  if (d > 1.0f - 1e-6f) return identity();
  if (d < -1.0f + 1e-6f) {
    // Opposite directions: any perpendicular axis works; prefer one off the x axis.
    Vector3 axis = Vector3::cross(Vector3::right(), from);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), from);
    return angleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::cross(from, to);
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::inverse(Quaternion q) {
  const float sqr = dot(q, q);
  const Quaternion conjugate{-q.x, -q.y, -q.z, q.w};
  if (sqr < mathf::kEpsilon) return conjugate;
  return scaled(conjugate, 1.0f / sqr);
}

Quaternion Quaternion::normalized() const {
  const float len = std::sqrt(dot(*this, *this));
  if (len < kNormalizeEpsilon) return identity();
  return scaled(*this, 1.0f / len);
}

float Quaternion::angle(Quaternion a, Quaternion b) {
  const float d = std::fabs(dot(a, b));
  if (d > 1.0f - 1e-6f) return 0.0f;
  return 2.0f * std::acos(std::fmin(d, 1.0f)) * mathf::kRad2Deg;
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
  return slerpUnclamped(a, b, mathf::clamp01(t));
}

Quaternion Quaternion::slerpUnclamped(Quaternion a, Quaternion b, float t) {
  float cosine = dot(a, b);
  if (cosine < 0.0f) {
    b = scaled(b, -1.0f);
    cosine = -cosine;
  }
  // Nearly equal: the sine below vanishes, and linear interpolation is exact enough.
  if (cosine > 1.0f - 1e-6f) return lerpUnclamped(a, b, t);
  const float theta = std::acos(cosine);
  const float sine = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / sine;
  const float wb = std::sin(t * theta) / sine;
  return added(scaled(a, wa), scaled(b, wb)).normalized();
}

Quaternion Quaternion::lerp(Quaternion a, Quaternion b, float t) {
  return lerpUnclamped(a, b, mathf::clamp01(t));
}

Quaternion Quaternion::lerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (dot(a, b) < 0.0f) b = scaled(b, -1.0f);
  return added(scaled(a, 1.0f - t), scaled(b, t)).normalized();
}

Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float total = angle(from, to);
  // Arriving returns to itself, so repeated calls settle exactly instead of drifting.
  if (total == 0.0f || maxDegrees >= total) return to;
  return slerpUnclamped(from, to, maxDegrees / total);
}

}  // namespace engine
