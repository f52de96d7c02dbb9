/*
 * Starts and stops the headset's loader and subsystems through two shared functions; the two
 * components differ only in whether they start it in start or in awake.
 */
#include "scenes/headset_start.h"

#include "engine/core/world.h"
#include "xr/runtime.h"

namespace scenes {

void startHeadset(engine::World& world) {
  if (xr::GeneralSettings* settings = world.service<xr::Runtime>().generalSettings()) {
    settings->manager().initializeLoaderSync();
    settings->manager().startSubsystems();
  }
}

void stopHeadset(engine::World& world) {
  xr::Runtime* runtime = world.findService<xr::Runtime>();
  xr::GeneralSettings* settings = runtime ? runtime->generalSettings() : nullptr;
  // Subsystems are stopped before their loader goes, the reverse of starting; without a runtime,
  // settings or active loader nothing happens.
  if (settings && settings->manager().activeLoader()) {
    settings->manager().stopSubsystems();
    settings->manager().deinitializeLoader();
  }
}

void HeadsetStart::start() { startHeadset(world()); }
void HeadsetStart::onDestroy() { stopHeadset(world()); }

void HeadsetStartUp::awake() { startHeadset(world()); }
void HeadsetStartUp::onDestroy() { stopHeadset(world()); }

}  // namespace scenes
