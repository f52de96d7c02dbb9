#include "scenes/headset_start.h"

#include "engine/core/world.h"
#include "xr/runtime.h"

namespace scenes {

void HeadsetStart::start() {
  if (xr::GeneralSettings* settings = world().service<xr::Runtime>().generalSettings()) {
    settings->manager().initializeLoaderSync();
    settings->manager().startSubsystems();
  }
}

void HeadsetStart::onDestroy() {
  xr::Runtime* runtime = world().findService<xr::Runtime>();
  xr::GeneralSettings* settings = runtime ? runtime->generalSettings() : nullptr;
  if (settings && settings->manager().activeLoader()) {
    settings->manager().stopSubsystems();
    settings->manager().deinitializeLoader();
  }
}

}  // namespace scenes
