// The start-up component: it silences the log and runs the headset until it is destroyed.
#include "portal_experience/disable_logs.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/portal_experience/fixtures.h"
#include "tests/support/log_capture.h"
#include "xr/runtime.h"

namespace portal_experience_test {
namespace {

using engine::LogCapture;
using engine::SceneObject;

struct StartUpTest : ::testing::Test {
  StubLoader headset;  // outlives the world
  test_support::QuietWorld world;
  // The world's own runtime service, the same one the component reaches, so the tests can prepare
  // it beforehand and inspect it afterwards.
  xr::Runtime& runtime = world.service<xr::Runtime>();
};

TEST_F(StartUpTest, SilencesTheLogAndRunsTheHeadsetUntilDestroyed) {
  // The loader has to be registered first: the component starts the headset as soon as it is
  // added, without waiting for a frame.
  runtime.generalSettings()->manager().addLoader(headset);
  LogCapture capture(world.logger());
  SceneObject& startUp = world.createObject("StartUp");
  startUp.addComponent<DisableLogs>();
  EXPECT_FALSE(world.logger().enabled());
  EXPECT_EQ(headset.initializes, 1);
  EXPECT_EQ(headset.starts, 1);
  EXPECT_TRUE(runtime.subsystemsRunning());
  // Even an error is dropped, so the switch applies whatever the severity.
  world.logger().error("dropped");
  EXPECT_TRUE(capture.lines().empty());

  // Destroying at once runs the component's teardown within this call, so the counts can be
  // checked without stepping the world.
  world.destroyImmediate(startUp);
  EXPECT_EQ(headset.stops, 1);
  EXPECT_EQ(headset.deinitializes, 1);
  EXPECT_FALSE(runtime.subsystemsRunning());
  EXPECT_FALSE(world.logger().enabled());  // the log stays off
}

TEST_F(StartUpTest, WithoutHeadsetSettingsOnlySilencesTheLog) {
  // The loader is registered all the same, so the zero counts below come from the missing settings
  // and not from a lack of a headset.
  runtime.generalSettings()->manager().addLoader(headset);
  runtime.setGeneralSettingsMissing(true);
  SceneObject& startUp = world.createObject("StartUp");
  startUp.addComponent<DisableLogs>();
  EXPECT_FALSE(world.logger().enabled());
  EXPECT_EQ(headset.initializes, 0);
  world.destroyImmediate(startUp);
  // Teardown must not stop a headset that this component never started.
  EXPECT_EQ(headset.stops, 0);
}

}  // namespace
}  // namespace portal_experience_test
