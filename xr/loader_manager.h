// Brings a headset up and down: a loader is one headset back end (a real device's, or the
// simulated headset); the manager initialises the first loader that works, then starts and stops
// its subsystems (display, tracking, input) when told to, so a start-up component can run the
// headset by hand.
#pragma once

#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace xr {

class Loader {
 public:
  virtual ~Loader() = default;
  virtual std::string_view name() const = 0;
  // False when this back end cannot run here.
  virtual bool initialize() = 0;
  // Connects the devices; false when the subsystems could not start.
  virtual bool start() = 0;
  virtual void stop() = 0;
  virtual void deinitialize() = 0;
  // A display subsystem is running (a headless simulated display counts).
  virtual bool hasDisplay() const = 0;
  // Makes the current head pose the tracking origin, in position and yaw.
  virtual void recenter() = 0;
};

class LoaderManager {
 public:
  explicit LoaderManager(engine::World& world);

  // Tried in this order by initializeLoaderSync; with none added, the simulated headset.
  void addLoader(Loader& loader);
  const std::vector<Loader*>& loaders() const { return loaders_; }

  // Initialises the first loader that succeeds; logs an error when none does.
  void initializeLoaderSync();
  bool isInitializationComplete() const { return active_ != nullptr; }
  // Null until a loader is initialised.
  Loader* activeLoader() const { return active_; }

  void startSubsystems();
  void stopSubsystems();
  // Stops the subsystems first when they run.
  void deinitializeLoader();
  bool subsystemsRunning() const { return running_; }

 private:
  engine::World& world_;
  std::vector<Loader*> loaders_;
  Loader* active_ = nullptr;
  bool running_ = false;
};

}  // namespace xr
