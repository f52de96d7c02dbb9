/*
 * Switches logging off and brings the headset loader up on creation, then takes it down in reverse
 * order on destruction.
 */
#include "portal_experience/disable_logs.h"

#include "engine/core/world.h"
#include "xr/runtime.h"

void DisableLogs::awake() {
  world().logger().setEnabled(false);
  if (xr::GeneralSettings* settings = world().service<xr::Runtime>().generalSettings()) {
    xr::LoaderManager& manager = settings->manager();
    // The loader supplies the subsystems, so it has to be initialized before they start.
    manager.initializeLoaderSync();
    manager.startSubsystems();
  }
}

void DisableLogs::onDestroy() {
  xr::Runtime* runtime = world().findService<xr::Runtime>();
  xr::GeneralSettings* settings = runtime ? runtime->generalSettings() : nullptr;
  if (settings && settings->manager().activeLoader()) {
    settings->manager().stopSubsystems();
    settings->manager().deinitializeLoader();
  }
}
