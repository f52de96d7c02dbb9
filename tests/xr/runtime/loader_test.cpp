/*
 * Takes headset loaders through their life cycle: the manager picks a loader at initialisation,
 * starts its subsystems, and later stops and deinitialises it. The tests share a fixture with one
 * world, its runtime and the runtime's loader manager, and read the outcome from the runtime's
 * state, the log and device events. A loader with scripted results makes chosen steps fail, while
 * the simulated headset covers the full path. The last test does the same from a component, as a
 * scene would.
 */
#include <gtest/gtest.h>

#include "engine/input/input_devices.h"
#include "xr/runtime.h"
#include "xr/sim/simulated_headset.h"

namespace xr::test {
namespace {

// Its answers are fixed at construction. The counters show whether the manager unwound it, and how
// many times.
class FakeLoader : public Loader {
 public:
  // The order is the results of initialize(), start() and hasDisplay(). So (true, false, true)
  // initialises and has a display, but fails to start.
  FakeLoader(bool initializes, bool starts, bool display)
      : initializes_(initializes), starts_(starts), display_(display) {}
  // Appears in the log line that the failed start is checked against.
  std::string_view name() const override { return "Fake"; }
  bool initialize() override { return initializes_; }
  bool start() override { return starts_; }
  void stop() override { ++stops; }
  void deinitialize() override { ++deinits; }
  bool hasDisplay() const override { return display_; }
  void recenter() override {}
  int stops = 0;
  int deinits = 0;

 private:
  bool initializes_, starts_, display_;
};

class LoaderTest : public ::testing::Test {
 protected:
  // Keeps the expected errors out of the test output; a LogCapture still sees them.
  LoaderTest() { world.logger().removeStandardErrorSink(); }
  // Must stay the first member: the two references below are initialised from it, in declaration
  // order.
  engine::World world;
  Runtime& runtime = world.service<Runtime>();
  LoaderManager& manager = runtime.generalSettings()->manager();
};

TEST_F(LoaderTest, SimulatedHeadsetStartsAndStopsByHand) {
  engine::LogCapture log(world.logger());
  auto& devices = world.service<engine::InputDevices>();
  // The listeners hold this local by reference, so the headset is taken down before the test ends.
  std::vector<std::string> events;
  devices.deviceConnected.addListener(
      [&](engine::InputDevice d) { events.push_back("+" + std::string(d.name())); });
  devices.deviceDisconnected.addListener(
      [&](engine::InputDevice d) { events.push_back("-" + std::string(d.name())); });

  EXPECT_EQ(manager.activeLoader(), nullptr);
  manager.startSubsystems();  // nothing to start yet
  EXPECT_FALSE(runtime.subsystemsRunning());
  EXPECT_TRUE(log.contains("Cannot start the headset subsystems: no loader is initialised"));

  manager.initializeLoaderSync();
  // Without any loader added, the manager falls back on the world's own simulated headset.
  ASSERT_EQ(manager.activeLoader(), &world.service<SimulatedHeadset>());
  // Initialising picks a loader but starts nothing; that takes the separate call below.
  EXPECT_FALSE(runtime.subsystemsRunning());
  manager.startSubsystems();
  EXPECT_TRUE(runtime.subsystemsRunning());
  EXPECT_TRUE(runtime.stereoEnabled());  // the headless simulated display counts
  EXPECT_TRUE(runtime.isMultipass());
  std::vector<engine::InputDevice> found;
  devices.getDevices(found);
  // The headset and its two hands.
  EXPECT_EQ(found.size(), 3u);

  manager.stopSubsystems();
  EXPECT_FALSE(runtime.subsystemsRunning());
  EXPECT_FALSE(runtime.stereoEnabled());
  devices.getDevices(found);
  EXPECT_TRUE(found.empty());
  manager.startSubsystems();     // restarts with fresh devices
  manager.deinitializeLoader();  // stops first
  EXPECT_EQ(manager.activeLoader(), nullptr);
  EXPECT_FALSE(runtime.subsystemsRunning());
  // Three devices, each connected and disconnected in two runs: 3 * 2 * 2 = 12. The second run's
  // disconnects come from deinitializeLoader() alone.
  EXPECT_EQ(events.size(), 12u);
  EXPECT_EQ(events.front(), "+Simulated Headset");
  EXPECT_EQ(events.back(), "-Simulated Hand - Right");
}

TEST_F(LoaderTest, FirstLoaderThatInitialisesBecomesActive) {
  // Would start and has a display, but fails the first step, so the manager moves on to the next
  // loader in the order added.
  FakeLoader broken(false, true, true);
  FakeLoader noDisplay(true, true, false);
  manager.addLoader(broken);
  manager.addLoader(noDisplay);
  manager.initializeLoaderSync();
  EXPECT_EQ(manager.activeLoader(), &noDisplay);
  manager.startSubsystems();
  EXPECT_TRUE(runtime.subsystemsRunning());
  // Running and stereo are separate: without a display the subsystems run, yet stereo stays off.
  EXPECT_FALSE(runtime.stereoEnabled());
  // Called while still running, so the manager has to stop the loader itself; the counters show
  // one stop and one deinitialise.
  manager.deinitializeLoader();
  EXPECT_EQ(noDisplay.stops, 1);
  EXPECT_EQ(noDisplay.deinits, 1);
  // A loader that failed to initialise has nothing to undo and must not be deinitialised.
  EXPECT_EQ(broken.deinits, 0);
}

TEST_F(LoaderTest, FailuresAreLoggedAndLeaveTheHeadsetDown) {
  engine::LogCapture log(world.logger());
  FakeLoader broken(false, true, true);
  // Once a loader has been added, the simulated headset no longer steps in when that loader fails.
  manager.addLoader(broken);
  manager.initializeLoaderSync();
  EXPECT_EQ(manager.activeLoader(), nullptr);
  EXPECT_TRUE(log.contains("No headset loader could be initialised"));

  // A second world gives the other failure its own log and a manager that does not already list
  // the broken loader.
  engine::World other;
  other.logger().removeStandardErrorSink();
  engine::LogCapture otherLog(other.logger());
  FakeLoader wontStart(true, false, true);
  auto& otherManager = other.service<Runtime>().generalSettings()->manager();
  otherManager.addLoader(wontStart);
  otherManager.initializeLoaderSync();
  otherManager.startSubsystems();
  EXPECT_FALSE(otherManager.subsystemsRunning());
  EXPECT_TRUE(otherLog.contains("Headset loader \"Fake\" failed to start its subsystems"));
}

TEST_F(LoaderTest, MissingSettingsReadAsNullAndNothingRuns) {
  manager.initializeLoaderSync();
  manager.startSubsystems();
  // Flagged while the headset is up, so this shows that a running headset also reads as stopped.
  // Code that calls generalSettings() has to allow for null.
  runtime.setGeneralSettingsMissing(true);
  EXPECT_EQ(runtime.generalSettings(), nullptr);
  EXPECT_FALSE(runtime.subsystemsRunning());
  EXPECT_FALSE(runtime.stereoEnabled());
}

// The way scenes bring the headset up: by hand from a start-up component.
class HeadsetStartup : public engine::Component {
 protected:
  // Initialisation can end without an active loader, and starting then would just log an error,
  // hence the check in between.
  void start() override {
    GeneralSettings* settings = world().service<Runtime>().generalSettings();
    if (settings == nullptr) return;
    settings->manager().initializeLoaderSync();
    if (settings->manager().activeLoader() != nullptr) settings->manager().startSubsystems();
  }
  // Undoes start() in reverse order. The settings are looked up again because they may have gone
  // missing since.
  void onDisable() override {
    GeneralSettings* settings = world().service<Runtime>().generalSettings();
    if (settings == nullptr) return;
    settings->manager().stopSubsystems();
    settings->manager().deinitializeLoader();
  }
};

TEST_F(LoaderTest, StartupComponentRunsTheHeadsetWhileItIsEnabled) {
  auto& startup = world.createObject("XR").addComponent<HeadsetStartup>();
  // Adding the component does not run its start(); that waits for the first step.
  EXPECT_FALSE(runtime.subsystemsRunning());
  world.step(1.0f / 72);
  EXPECT_TRUE(runtime.subsystemsRunning());
  // onDisable() runs inside this call, so the headset is down without another step.
  startup.setEnabled(false);
  EXPECT_FALSE(runtime.subsystemsRunning());
  EXPECT_EQ(manager.activeLoader(), nullptr);
}

}  // namespace
}  // namespace xr::test
