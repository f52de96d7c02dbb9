/*
 * Moves a headset through three states: no active loader, initialised, and running. The rule held
 * throughout is that running_ implies a non-null active_, which lets stopSubsystems() use the
 * loader unchecked.
 */
#include "xr/loader_manager.h"

#include <string>

#include "engine/core/world.h"
#include "xr/sim/simulated_headset.h"

namespace xr {

LoaderManager::LoaderManager(engine::World& world) : world_(world) {}

// Only the pointer is kept, so the loader must outlive its use here.
void LoaderManager::addLoader(Loader& loader) { loaders_.push_back(&loader); }

void LoaderManager::initializeLoaderSync() {
  if (active_ != nullptr) return;
  // The fallback stays in the list, so a loader added afterwards is tried after it.
  if (loaders_.empty()) loaders_.push_back(&world_.service<SimulatedHeadset>());
  for (Loader* loader : loaders_) {
    if (loader->initialize()) {
      active_ = loader;
      world_.logger().info("Headset loader \"" + std::string(loader->name()) + "\" initialised");
      return;
    }
  }
  world_.logger().error("No headset loader could be initialised");
}

void LoaderManager::startSubsystems() {
  if (running_) return;
  if (active_ == nullptr) {
    world_.logger().warning("Cannot start the headset subsystems: no loader is initialised");
    return;
  }
  // After a failed start the loader stays active, so the start can be tried again.
  if (!active_->start()) {
    world_.logger().error("Headset loader \"" + std::string(active_->name()) +
                          "\" failed to start its subsystems");
    return;
  }
  running_ = true;
}

void LoaderManager::stopSubsystems() {
  if (!running_) return;
  active_->stop();
  running_ = false;
}

void LoaderManager::deinitializeLoader() {
  if (active_ == nullptr) return;
  // Must come before active_ is cleared, as stopping goes through that pointer.
  stopSubsystems();
  active_->deinitialize();
  active_ = nullptr;
}

}  // namespace xr
