// Takes the tilt and roll out of its object, keeping only its turn about the vertical axis, at
// once or gradually. Its place is the object that holds the headset's tracking space: a trip
// through a tilted portal pair leaves the rig leaning, and the user's floor should stay level.
#pragma once

#include "engine/core/component.h"

namespace Quendal::Luminarch {

class StraightenTrackingSpace : public engine::Component {
 public:
  float speed = 1;  // per second, for the gradual straightening
  bool useLateUpdate = true;
  bool useLerp = true;

  // One straightening step: in the frame step or late in the frame, never both.
  void Straighten();

 protected:
  void update() override {
    if (!useLateUpdate) Straighten();
  }
  void lateUpdate() override {
    if (useLateUpdate) Straighten();
  }
};

}  // namespace Quendal::Luminarch
