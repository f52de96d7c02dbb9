/*
 * Builds piecewise cubic curves from keys and samples them at a given time. The constructor and
 * addKey both keep keys_ in time order, and evaluate depends on that order for its end checks and
 * its binary search. The factories only choose values and slopes for two keys, so their curves go
 * through the same evaluation as hand-made ones.
 */
#include "engine/math/curve.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace engine {
namespace {

bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), earlier);
}

Curve Curve::linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero, so the slope falls back to 0. From (0, 1) to (2, 5) it is 4
  // / 2 = 2.
  const float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
  return Curve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

Curve Curve::constant(float t0, float t1, float value) {
  return Curve({Keyframe{t0, value, 0.0f, 0.0f}, Keyframe{t1, value, 0.0f, 0.0f}});
}

Curve Curve::easeInOut(float t0, float v0, float t1, float v1) {
  return Curve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

int Curve::addKey(Keyframe key) {
  const auto at = std::upper_bound(keys_.begin(), keys_.end(), key, earlier);
  const auto inserted = keys_.insert(at, key);
  return static_cast<int>(std::distance(keys_.begin(), inserted));
}

float Curve::duration() const {
  if (keys_.size() < 2) return 0.0f;
  return keys_.back().time - keys_.front().time;
}

float Curve::evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  if (t < first.time) {
    return std::isinf(first.inTangent) ? first.value
                                       : first.value + first.inTangent * (t - first.time);
  }
  // The end itself must be caught here: at t == last.time the search below would return end(),
  // which cannot be dereferenced.
  if (t >= last.time) {
    return std::isinf(last.outTangent) ? last.value
                                       : last.value + last.outTangent * (t - last.time);
  }

  // first.time <= t < last.time, so the segment [left, right] exists with left.time <= t.
  const Keyframe probe{t, 0.0f, 0.0f, 0.0f};
  // k1 is strictly later than t, so dt is positive even among keys that share a time.
  const auto right = std::upper_bound(keys_.begin(), keys_.end(), probe, earlier);
  const Keyframe& k1 = *right;
  const Keyframe& k0 = *std::prev(right);

  const float dt = k1.time - k0.time;
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  // Slopes are per unit of time while s runs 0..1, hence the factor dt. Easing 0 to 10 over times
  // 0..2, t = 0.5 gives s = 0.25, h01 = 0.15625 and a result of 1.5625.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine
