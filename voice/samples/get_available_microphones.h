// Fills the dropdown on its object with the names of the device's microphones on its first
// frame, in the order the voice component's microphone index counts them. Without a dropdown it
// does nothing.
#pragma once

#include "engine/core/component.h"

namespace voice {

class GetAvailableMicrophones : public engine::Component {
 protected:
  void start() override;
};

}  // namespace voice
