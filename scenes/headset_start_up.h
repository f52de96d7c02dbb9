// Starts the simulated headset's runtime when the scene is built, so the main camera renders both
// eyes (the window shows them side by side, snapshots read them), and stops it with the scene.
// Unlike the ceiling portal scene's start-up component it leaves the engine log on.
#pragma once

#include "engine/core/component.h"

namespace scenes {

class HeadsetStartUp : public engine::Component {
 protected:
  void awake() override;
  void onDestroy() override;
};

}  // namespace scenes
