// The runtime's mirrored-body component: stands for the headset's body tracking on the rig.
// Scenes switch it off through its enabled flag; the simulated headset tracks no body.
#pragma once

#include "engine/core/component.h"

namespace xr {

class BodyTracking : public engine::Component {};

}  // namespace xr
