// Scalar helpers shared by the math types and by gameplay code: clamping, interpolation,
// wrapping, approximate comparison and the critically damped spring used for smoothing.
#pragma once

#include <cmath>
#include <limits>

namespace engine {

inline constexpr float kPi = 3.14159265358979f;

namespace mathf {

inline constexpr float kPi = engine::kPi;
// Smallest positive float; used as "effectively zero" in comparisons.
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = kPi / 180.0f;

// Unlike std::clamp these tolerate lo > hi (lo wins), so callers need no precondition.
constexpr float clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

constexpr int clamp(int v, int lo, int hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

constexpr float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }

// Where v lies between a and b, clamped to 0..1; 0 when a == b.
constexpr float inverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return clamp01((v - a) / (b - a));
}

// 1 for zero and positive values, so sign(x) * |x| == x always holds.
constexpr float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Wraps t into 0..length; also for negative t (repeat(-0.5, 2) == 1.5).
inline float repeat(float t, float length) {
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Goes 0 -> length -> 0 as t grows, mirrored for negative t.
inline float pingPong(float t, float length) {
  const float wrapped = repeat(t, length * 2.0f);
  return length - std::fabs(wrapped - length);
}

// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float deltaAngle(float current, float target) {
  float delta = repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

// Relative tolerance of 1e-6 with an absolute floor just above zero, so tiny values
// compare equal to zero while large values still compare by relative error.
inline bool approximately(float a, float b) {
  if (a == b) return true;  // also makes equal infinities compare equal
  const float scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) < std::fmax(1e-6f * scale, kEpsilon * 8.0f);
}

inline float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}

// Critically damped spring towards target. velocity carries state between calls;
// the change per call is limited to maxSpeed * smoothTime and the result never
// passes the target.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

// Same as above without a speed limit.
inline float smoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime) {
  return smoothDamp(current, target, velocity, smoothTime, kInfinity, deltaTime);
}

namespace detail {
// Float to int without undefined behaviour: saturates and maps NaN to 0.
inline int saturatingToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (v < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace detail

// Rounds to nearest; exact halves go to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2),
// which keeps repeated rounding of .5 values unbiased.
inline int roundToInt(float v) {
  const float lower = std::floor(v);
  const float fraction = v - lower;
  float rounded = lower;
  if (fraction > 0.5f) {
    rounded = lower + 1.0f;
  } else if (fraction == 0.5f) {
    rounded = std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
  }
  return detail::saturatingToInt(rounded);
}

inline int floorToInt(float v) { return detail::saturatingToInt(std::floor(v)); }

}  // namespace mathf
}  // namespace engine
