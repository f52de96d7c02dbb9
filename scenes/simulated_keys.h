// Keys a keyboard user would press, pressed on behalf of a scripted (timeline) user, so that
// components reading the keyboard see the scripted arc too. Both stand idle while the simulated
// headset follows the keyboard and mouse, where the person at the keyboard presses them.
//   WalkKeys  holds W while the tracked head walks faster than `walkingSpeed`, as a keyboard user
//             holds it to walk (the movement axes then read non-zero).
//   PinchKeys taps Q when the left hand's pinch begins and E when the right hand's does (both in
//             one frame when both begin together).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "xr/hand.h"

namespace scenes {

class WalkKeys : public engine::Component {
 public:
  engine::Ref<engine::Transform> head;  // the tracked head
  float walkingSpeed = 0.3f;            // m/s, horizontal

  bool holding() const { return held_; }

 protected:
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  engine::Vector3 last_;
  bool held_ = false;
};

class PinchKeys : public engine::Component {
 public:
  engine::Ref<xr::Hand> left;
  engine::Ref<xr::Hand> right;

 protected:
  void update() override;

 private:
  bool leftWas_ = false, rightWas_ = false;
  bool tapped_ = false;  // keys went down last frame and are let go now
};

}  // namespace scenes
