// Start-up components that run the simulated headset by hand for scenes that keep the engine log
// on (the ceiling portal scene's own start-up component also turns the log off).
#pragma once

#include "engine/core/component.h"

namespace engine {
class World;
}

namespace scenes {

// Initialises the headset's loader and starts its subsystems; nothing without headset settings.
void startHeadset(engine::World& world);
// Stops and deinitialises whatever loader is running.
void stopHeadset(engine::World& world);

// Starts the headset on the scene's first frame. The first tracked pose then arrives in the
// second frame, after the first frame's callbacks (a recentre among them) have run.
class HeadsetStart : public engine::Component {
 protected:
  void start() override;
  void onDestroy() override;
};

// Starts the headset as the scene is built, so the main camera renders both eyes from the first
// frame (the window shows them side by side, snapshots read them).
class HeadsetStartUp : public engine::Component {
 protected:
  void awake() override;
  void onDestroy() override;
};

}  // namespace scenes
