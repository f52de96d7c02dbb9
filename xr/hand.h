// A tracked hand: put on each hand object under the rig's tracking space. While the headset runs
// it moves its own local pose to the tracked hand pose each frame (before the per-frame
// callbacks) and reports tracking and per-finger pinches.
#pragma once

#include "engine/core/component.h"
#include "xr/hand_tracking.h"

namespace xr {

class Runtime;

class Hand : public engine::Component {
 public:
  HandType handType = HandType::Left;

  bool isTracked() const;
  // False while the hand is not tracked.
  bool getFingerIsPinching(HandFinger finger) const;
  // 0..1; 0 while the hand is not tracked.
  float getFingerPinchStrength(HandFinger finger) const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class Runtime;
  const HandState& state() const;
  // Takes the tracked pose; an untracked hand stays where it was last seen.
  void applyTracking();

  Runtime* runtime_ = nullptr;
};

}  // namespace xr
