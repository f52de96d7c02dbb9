// Keyframed float curve for animation and tuning values: cubic Hermite between keys,
// straight-line extrapolation along the end tangents outside them.
#pragma once

#include <vector>

namespace engine {

// Tangents are slopes (value per unit of time).
struct Keyframe {
  float time{}, value{}, inTangent{}, outTangent{};

  constexpr bool operator==(const Keyframe&) const = default;
};

class Curve {
 public:
  Curve() = default;
  // Keys are sorted by time; keys with equal times keep their order.
  explicit Curve(std::vector<Keyframe> keys);

  // Straight line through (t0, v0) and (t1, v1), also outside that range.
  static Curve linear(float t0, float v0, float t1, float v1);
  static Curve constant(float t0, float t1, float value);
  // Flat at both ends: eases out of v0 and into v1, then holds.
  static Curve easeInOut(float t0, float v0, float t1, float v1);

  // Inserts in time order (after existing keys with the same time); returns its index.
  int addKey(Keyframe key);
  int addKey(float time, float value) { return addKey(Keyframe{time, value, 0.0f, 0.0f}); }

  const std::vector<Keyframe>& keys() const { return keys_; }
  // Number of keys.
  int length() const { return static_cast<int>(keys_.size()); }
  // Time from the first to the last key; 0 with fewer than two keys.
  float duration() const;

  // 0 for an empty curve. Before the first key the curve follows that key's inTangent,
  // after the last key its outTangent. An infinite tangent makes its segment a step
  // holding the left key's value. Does not allocate.
  float evaluate(float t) const;

  bool operator==(const Curve&) const = default;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
