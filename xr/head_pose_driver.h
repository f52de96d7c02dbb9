// Drives the head camera: put on the camera object under the rig's tracking space. While the
// headset runs it sets its own local pose to the centre-eye pose each frame, before the
// per-frame callbacks.
#pragma once

#include "engine/core/component.h"

namespace xr {

class Runtime;

class HeadPoseDriver : public engine::Component {
 public:
  enum class TrackingType { RotationAndPosition, RotationOnly, PositionOnly };

  TrackingType trackingType = TrackingType::RotationAndPosition;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class Runtime;
  void applyTracking();

  Runtime* runtime_ = nullptr;
};

}  // namespace xr
