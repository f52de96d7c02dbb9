/*
 * Reaches the XR runtime and the simulated headset through the world's services, to start a loader
 * or set a timeline.
 */
#include "tests/support/headset.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "xr/runtime.h"
#include "xr/sim/simulated_headset.h"
#include "xr/sim/timeline.h"

namespace test_support {

void startHeadset(engine::World& world) {
  xr::LoaderManager& manager = world.service<xr::Runtime>().generalSettings()->manager();
  manager.initializeLoaderSync();
  manager.startSubsystems();
}

void startHeadset(engine::World& world, xr::Loader& loader) {
  // Must come before the start, which chooses among the loaders already added.
  world.service<xr::Runtime>().generalSettings()->manager().addLoader(loader);
  startHeadset(world);
}

void playTimeline(engine::World& world, std::string_view json) {
  std::string error;
  std::optional<xr::Timeline> timeline = xr::parseTimeline(json, error);
  // Returns before the dereference below when parsing failed.
  ASSERT_TRUE(timeline) << error;
  world.service<xr::SimulatedHeadset>().setTimeline(*timeline);
}

}  // namespace test_support
