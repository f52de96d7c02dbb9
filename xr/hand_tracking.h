// What hand tracking reports for one hand each frame: whether it is tracked, the hand's pose in
// tracking space, and per finger how strongly it pinches against the thumb.
#pragma once

#include <array>
#include <cstddef>

#include "xr/pose.h"

namespace xr {

enum class HandType { Left, Right };
enum class HandFinger { Thumb, Index, Middle, Ring, Pinky };
inline constexpr std::size_t kFingerCount = 5;

struct HandState {
  bool tracked = false;
  Pose pose;
  std::array<float, kFingerCount> pinchStrength{};  // 0..1
  std::array<bool, kFingerCount> pinching{};
};

}  // namespace xr
