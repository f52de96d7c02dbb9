/*
 * Brings up the headset's loader and then its subsystems as the component awakes, and takes them
 * down in reverse order when it is destroyed, skipping the work if there are no settings or no
 * active loader.
 */
#include "scenes/headset_start_up.h"

#include "engine/core/world.h"
#include "xr/runtime.h"

namespace scenes {

void HeadsetStartUp::awake() {
  if (xr::GeneralSettings* settings = world().service<xr::Runtime>().generalSettings()) {
    settings->manager().initializeLoaderSync();
    settings->manager().startSubsystems();
  }
}

void HeadsetStartUp::onDestroy() {
  xr::Runtime* runtime = world().findService<xr::Runtime>();
  xr::GeneralSettings* settings = runtime ? runtime->generalSettings() : nullptr;
  if (settings && settings->manager().activeLoader()) {
    settings->manager().stopSubsystems();
    settings->manager().deinitializeLoader();
  }
}

}  // namespace scenes
