// The headset a test runs on, brought up the way a scene's start-up brings it up: the simulated
// headset (the standing user, or a timeline given as JSON text), or a stub back end that only
// runs, so the hand states a test sets are what the hands report.
#pragma once

#include <string_view>

#include "engine/core/world.h"
#include "xr/loader_manager.h"

namespace test_support {

// A headset back end that starts and stops, counts it, and feeds nothing. It must outlive the
// world it runs in.
class StubLoader : public xr::Loader {
 public:
  explicit StubLoader(bool display = false) : display_(display) {}

  std::string_view name() const override { return "Stub"; }
  bool initialize() override {
    ++initializes;
    return true;
  }
  bool start() override {
    ++starts;
    return true;
  }
  void stop() override { ++stops; }
  void deinitialize() override { ++deinitializes; }
  bool hasDisplay() const override { return display_; }
  void recenter() override {}

  int initializes = 0;
  int starts = 0;
  int stops = 0;
  int deinitializes = 0;

 private:
  bool display_;
};

// Initialises the first loader that can (the simulated headset when none was added) and starts
// its subsystems.
void startHeadset(engine::World& world);
// Makes `loader` the world's headset back end and starts it.
void startHeadset(engine::World& world, xr::Loader& loader);
// The simulated headset plays the timeline from now on; text that does not parse fails the test.
void playTimeline(engine::World& world, std::string_view json);

}  // namespace test_support
