/*
 * Keeps keyed curves for transforms named by path and writes their values at a given time onto a
 * transform. Edits share one route: find or append the target, pick the property's curves, which
 * also flags that property as present, change them, then work out the clip's length again.
 * Sampling goes by target index, skips properties without a flag and clamps the time to that
 * length, so the flags and the length must stay in step with the curves.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <utility>

#include "engine/core/transform.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {

// Relies on the keys being in time order, so that the last one is the latest.
float lastKeyTime(const Curve& c) { return c.keys().empty() ? 0.0f : c.keys().back().time; }

// Rebuilds the tangents so that each segment is a straight line.
Curve linearized(std::vector<Keyframe> keys) {
  // A segment is straight when the tangents at both its ends equal its slope. Keys (0, 0), (1, 2),
  // (3, 2) have slopes 2 and 0, so the middle key gets 2 on its way in and 0 on its way out.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    float in = 0, out = 0;
    // Two keys at the same time would divide by zero; their slope stays 0.
    if (i > 0 && keys[i].time > keys[i - 1].time) {
      in = (keys[i].value - keys[i - 1].value) / (keys[i].time - keys[i - 1].time);
    }
    if (i + 1 < keys.size() && keys[i + 1].time > keys[i].time) {
      out = (keys[i + 1].value - keys[i].value) / (keys[i + 1].time - keys[i].time);
    }
    // The first and last keys have one neighbour, so its slope serves for both sides.
    keys[i].inTangent = i > 0 ? in : out;
    keys[i].outTangent = i + 1 < keys.size() ? out : in;
  }
  return Curve(std::move(keys));
}

}  // namespace

AnimationClip::~AnimationClip() = default;

int AnimationClip::indexOf(std::string_view path) const {
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (targets_[i].path == path) return static_cast<int>(i);
  }
  return -1;
}

// The reference points into the vector, and adding another target may move it.
AnimationClip::Target& AnimationClip::target(std::string_view path) {
  const int index = indexOf(path);
  if (index >= 0) return targets_[static_cast<std::size_t>(index)];
  Target added;
  added.path = std::string(path);
  targets_.push_back(std::move(added));
  return targets_.back();
}

Curve* AnimationClip::curves(Target& t, ClipProperty property, int& count) {
  switch (property) {
    case ClipProperty::LocalPosition:
      t.hasPosition = true;
      count = 3;
      return t.position.data();
    case ClipProperty::LocalRotation:
      t.hasRotation = true;
      count = 4;
      return t.rotation.data();
    // Scale is handled after the switch, so that the function returns curves for any value of the
    // enum.
    case ClipProperty::LocalScale:
      break;
  }
  t.hasScale = true;
  count = 3;
  return t.scale.data();
}

void AnimationClip::setCurve(std::string_view path, ClipProperty property, int component,
                             Curve curve) {
  int count = 0;
  Curve* c = curves(target(path), property, count);
  // Component 3 exists for a rotation but not for a position or scale. A rejected call has still
  // added the target and its flag; the curves are left as they were.
  if (component < 0 || component >= count) return;
  c[component] = std::move(curve);
  updateLength();
}

void AnimationClip::addLinearKey(std::string_view path, ClipProperty property, float time,
                                 const float* values, int count) {
  int available = 0;
  Curve* c = curves(target(path), property, available);
  for (int i = 0; i < count && i < available; ++i) {
    std::vector<Keyframe> keys = c[i].keys();
    const Keyframe key{time, values[i], 0, 0};
    // Keeps the keys in time order; a key at a time already used goes after the one there.
    keys.insert(
        std::upper_bound(keys.begin(), keys.end(), key,
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; }),
        key);
    // Straightens the whole curve, so tangents given earlier through setCurve for this component
    // are replaced.
    c[i] = linearized(std::move(keys));
  }
  updateLength();
}

void AnimationClip::addPositionKey(std::string_view path, float time, Vector3 value) {
  const float v[3] = {value.x, value.y, value.z};
  addLinearKey(path, ClipProperty::LocalPosition, time, v, 3);
}

void AnimationClip::addRotationKey(std::string_view path, float time, Quaternion value) {
  const Target& t = target(path);
  // A quaternion and its negative are the same turn, but the components are interpolated one by
  // one. From (0, 0, 0, 1) to (0, 0, 0, -1) they would pass through zero; the dot product of -1
  // flips the new key instead.
  if (t.hasRotation && !t.rotation[0].keys().empty()) {
    const Quaternion keyed{t.rotation[0].evaluate(time), t.rotation[1].evaluate(time),
                           t.rotation[2].evaluate(time), t.rotation[3].evaluate(time)};
    if (Quaternion::dot(keyed, value) < 0) value = {-value.x, -value.y, -value.z, -value.w};
  }
  const float v[4] = {value.x, value.y, value.z, value.w};
  addLinearKey(path, ClipProperty::LocalRotation, time, v, 4);
}

void AnimationClip::addScaleKey(std::string_view path, float time, Vector3 value) {
  const float v[3] = {value.x, value.y, value.z};
  addLinearKey(path, ClipProperty::LocalScale, time, v, 3);
}

// Scans all curves rather than raising the old value, so replacing a long curve by a shorter one
// can shorten the clip.
void AnimationClip::updateLength() {
  float length = 0;
  for (const Target& t : targets_) {
    for (const Curve& c : t.position) length = std::max(length, lastKeyTime(c));
    for (const Curve& c : t.rotation) length = std::max(length, lastKeyTime(c));
    for (const Curve& c : t.scale) length = std::max(length, lastKeyTime(c));
  }
  length_ = length;
}

void AnimationClip::sample(int index, float time, Transform& onto) const {
  if (index < 0 || index >= static_cast<int>(targets_.size())) return;
  const Target& t = targets_[static_cast<std::size_t>(index)];
  const float at = mathf::clamp(time, 0.0f, length_);
  // A component without keys keeps its current value.
  auto keyed = [at](const Curve& c, float current) {
    return c.keys().empty() ? current : c.evaluate(at);
  };
  if (t.hasPosition) {
    const Vector3 p = onto.localPosition();
    onto.setLocalPosition(
        {keyed(t.position[0], p.x), keyed(t.position[1], p.y), keyed(t.position[2], p.z)});
  }
  if (t.hasRotation) {
    const Quaternion r = onto.localRotation();
    // setLocalRotation normalises.
    onto.setLocalRotation({keyed(t.rotation[0], r.x), keyed(t.rotation[1], r.y),
                           keyed(t.rotation[2], r.z), keyed(t.rotation[3], r.w)});
  }
  if (t.hasScale) {
    const Vector3 s = onto.localScale();
    onto.setLocalScale({keyed(t.scale[0], s.x), keyed(t.scale[1], s.y), keyed(t.scale[2], s.z)});
  }
}

}  // namespace engine
