// Small fixed-size float vectors for positions, directions and homogeneous coordinates.
// World space is left-handed: +x right, +y up, +z forward.
#pragma once

#include <cassert>
#include <cmath>
#include <string>

#include "engine/math/mathf.h"

namespace engine {

// Below this length a vector has no usable direction and normalises to zero.
inline constexpr float kNormalizeEpsilon = 1e-5f;

// An aggregate: braces fill x then y, and omitted components are zero.
struct Vector2 {
  float x{}, y{};

  static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 one() { return {1.0f, 1.0f}; }

  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // s is not checked, so a zero divisor gives infinities or NaN by the usual float rules.
  constexpr Vector2& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }

  // Avoids the square root, so it suits comparing lengths; compare it with a squared limit.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector2 normalized() const {
    const float m = magnitude();
    // (3, 4) has length 5 and becomes (0.6, 0.8). The test comes before the division, so a zero
    // vector never divides by zero.
    return m > kNormalizeEpsilon ? Vector2{x / m, y / m} : zero();
  }

  static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }
  // t outside 0..1 extrapolates: from 2 to 6 with t = 1.5 gives 8, where lerp would stop at 6.
  static constexpr Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 lerp(Vector2 a, Vector2 b, float t) {
    return lerpUnclamped(a, b, mathf::clamp01(t));
  }

  // Exact comparison of each component, so values that went through arithmetic may differ by
  // rounding; approximatelyEqual allows for that.
  constexpr bool operator==(const Vector2&) const = default;
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }

// An aggregate like Vector2, with no constructors, so {x, y, z} sets the components in order and
// {} gives the zero vector.
struct Vector3 {
  float x{}, y{}, z{};

  static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }

  constexpr Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // s is a copy, so v /= v.x divides all three components by the old x, even though x is
  // overwritten first. A zero s is not caught.
  constexpr Vector3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }

  // 0 = x, 1 = y, 2 = z.
  constexpr float& operator[](int i) {
    // The index must be 0 to 2. With NDEBUG defined the check disappears, and an index other than
    // 0 or 1 selects z.
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }
  // Returns by value, so an element of a const vector can be read but not assigned.
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }

  // Squaring comes first, so very large components overflow to infinity here before their true
  // length would.
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Gives either a unit vector or exactly zero, with nothing in between, so a caller can test for
  // a missing direction by comparing with zero().
  Vector3 normalized() const {
    const float m = magnitude();
    return m > kNormalizeEpsilon ? Vector3{x / m, y / m, z / m} : zero();
  }
  // Overwrites the vector; one too short to have a direction becomes zero and its old value is
  // lost.
  void normalize() { *this = normalized(); }

  // "(x, y, z)" with two decimals and '.' as separator whatever the locale.
  std::string toString() const;

  // Equals the product of both lengths and the cosine of the angle between them: positive when
  // they point broadly the same way, zero when perpendicular.
  static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order matters: cross(right(), up()) is (0, 0, 1), which is forward(), while swapping the
  // arguments gives back(). Parallel or zero inputs give zero.
  static constexpr Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float distance(Vector3 a, Vector3 b) {
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.magnitude();
  }
  static constexpr Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  // Clamping t keeps the result on the segment between a and b: t = -0.5 returns a.
  static constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) {
    return lerpUnclamped(a, b, mathf::clamp01(t));
  }
  // Multiplies component by component, unlike dot and cross: (1, 2, 3) and (2, 2, 2) give (2, 4,
  // 6).
  static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // Works on each component separately, so the result may equal neither input: (1, 5, 0) and (3,
  // 2, 0) give (1, 2, 0). A NaN in either input makes the comparison false and selects b's
  // component.
  static constexpr Vector3 min(Vector3 a, Vector3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 max(Vector3 a, Vector3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }

  // Unsigned angle in degrees, 0..180; 0 if either vector is (nearly) zero.
  static float angle(Vector3 a, Vector3 b);
  // Component of v along onNormal (which need not be unit length); zero for a zero normal.
  static Vector3 project(Vector3 v, Vector3 onNormal);
  // Subtracts project() from v, leaving the part perpendicular to planeNormal: (3, 4, 0) against
  // up() leaves (3, 0, 0). A zero normal projects to zero, so v comes back unchanged.
  static Vector3 projectOnPlane(Vector3 v, Vector3 planeNormal);
  // Moves at most maxDistanceDelta along the straight line, landing exactly on target.
  static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
  // Vector form of mathf::smoothDamp; the speed limit applies to the whole vector.
  static Vector3 smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime);
  // An infinite speed makes the allowed change infinite, so the limiting branch in the full
  // version is not taken.
  static Vector3 smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime) {
    return smoothDamp(current, target, velocity, smoothTime, mathf::kInfinity, deltaTime);
  }

  constexpr bool operator==(const Vector3&) const = default;
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }

// True when the distance between a and b is below tolerance.
inline bool approximatelyEqual(Vector3 a, Vector3 b, float tolerance = 1e-5f) {
  return (a - b).magnitude() < tolerance;
}
// The comparison is strict, so a tolerance of 0 returns false even for identical vectors.
inline bool approximatelyEqual(Vector2 a, Vector2 b, float tolerance = 1e-5f) {
  return (a - b).magnitude() < tolerance;
}

// Has declared constructors, so unlike Vector2 and Vector3 it is not an aggregate: braces must
// match one of them, and {x, y} alone does not compile.
struct Vector4 {
  float x{}, y{}, z{}, w{};

  constexpr Vector4() = default;
  constexpr Vector4(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}
  // Extends a Vector3 with w; in homogeneous coordinates w = 1 marks a point, which translation
  // moves, and w = 0 a direction, which it does not.
  constexpr Vector4(Vector3 v, float vw) : x(v.x), y(v.y), z(v.z), w(vw) {}

  static constexpr Vector4 zero() { return {}; }
  static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  // Drops w without dividing by it, so a projected point needs its perspective divide done
  // separately.
  constexpr Vector3 xyz() const { return {x, y, z}; }

  constexpr Vector4& operator+=(Vector4 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  constexpr Vector4& operator-=(Vector4 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
  }
  constexpr Vector4& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
  }
  constexpr Vector4& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    w /= s;
    return *this;
  }

  // 0 = x, 1 = y, 2 = z, 3 = w.
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }

  // Includes w, so for a homogeneous point this is not the squared length of its xyz part.
  constexpr float sqrMagnitude() const { return dot(*this, *this); }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }

  static constexpr float dot(Vector4 a, Vector4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }

  constexpr bool operator==(const Vector4&) const = default;
};

constexpr Vector4 operator+(Vector4 a, Vector4 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(Vector4 a, Vector4 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vector4 operator*(float s, Vector4 a) { return a * s; }
constexpr Vector4 operator/(Vector4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }

}  // namespace engine
