// A clip of transform keys: for each target, named by its path of child names below the
// animator's object ("" for the object itself, "Arm/Hand" for a grandchild), curves of its local
// position, rotation and scale over time. A property without curves is left alone.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Transform;

enum class ClipProperty { LocalPosition, LocalRotation, LocalScale };

class AnimationClip : public Object {
 public:
  struct Target {
    std::string path;
    std::array<Curve, 3> position;  // x, y, z
    std::array<Curve, 4> rotation;  // x, y, z, w of a quaternion, normalised when sampled
    std::array<Curve, 3> scale;
    bool hasPosition = false, hasRotation = false, hasScale = false;
  };

  AnimationClip() = default;
  AnimationClip(const AnimationClip& other) = default;
  ~AnimationClip() override;

  // One component (0 = x ... 3 = w) of a target's property; the target is added on first use.
  void setCurve(std::string_view path, ClipProperty property, int component, Curve curve);
  // Keys joined by straight lines to their neighbours. A rotation key takes the sign nearer the
  // rotation already keyed at that time, so the clip turns the short way.
  void addPositionKey(std::string_view path, float time, Vector3 value);
  void addRotationKey(std::string_view path, float time, Quaternion value);
  void addScaleKey(std::string_view path, float time, Vector3 value);

  // Time of the last key of any curve; a clip plays from 0 to here.
  float length() const { return length_; }
  const std::vector<Target>& targets() const { return targets_; }
  // -1 without such a target.
  int indexOf(std::string_view path) const;

  // Writes the target's keyed local values at `time`, clamped to 0 … length(). Does not allocate.
  void sample(int target, float time, Transform& onto) const;

 private:
  Target& target(std::string_view path);
  // The property's curves and how many there are.
  static Curve* curves(Target& t, ClipProperty property, int& count);
  void addLinearKey(std::string_view path, ClipProperty property, float time, const float* values,
                    int count);
  void updateLength();

  std::vector<Target> targets_;
  float length_ = 0;
};

}  // namespace engine
