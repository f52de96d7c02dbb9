#include "xr/sim/simulated_headset.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_action.h"
#include "engine/input/input_devices.h"
#include "tests/xr/tracking_fixture.h"

namespace xr::test {
namespace {

TEST_F(TrackingTest, DevicesCarryEyesAndHandsWithPinchAsTrigger) {
  play(kWalkAndPinch);
  engine::InputAction fire("Fire");
  fire.addBinding("<XRController>{LeftHand}/trigger");
  fire.enable(world);
  auto& devices = world.service<engine::InputDevices>();
  test_support::stepFrames(world, 4, kStep);  // t = 1: pinching
  EXPECT_TRUE(fire.wasPressedThisFrame());

  std::vector<engine::InputDevice> lefts;
  devices.getDevicesWithCharacteristics(engine::InputDeviceCharacteristics::Left, lefts);
  ASSERT_EQ(lefts.size(), 1u);
  EXPECT_EQ(lefts[0], devices.getDeviceAtNode(engine::XRNode::LeftHand));
  bool tracked = false;
  EXPECT_TRUE(lefts[0].tryGetFeatureValue(engine::CommonUsages::isTracked, tracked) && tracked);

  world.step(kStep);  // t = 1.25: head between keys, turning
  const engine::InputDevice hmd = devices.getDeviceAtNode(engine::XRNode::CenterEye);
  Vector3 centre, left, right;
  Quaternion rotation;
  ASSERT_TRUE(hmd.tryGetFeatureValue(engine::CommonUsages::centerEyePosition, centre));
  ASSERT_TRUE(hmd.tryGetFeatureValue(engine::CommonUsages::centerEyeRotation, rotation));
  ASSERT_TRUE(hmd.tryGetFeatureValue(engine::CommonUsages::leftEyePosition, left));
  ASSERT_TRUE(hmd.tryGetFeatureValue(engine::CommonUsages::rightEyePosition, right));
  const Vector3 across = rotation * Vector3::right() * (runtime.eyeDistance() / 2);
  EXPECT_TRUE(approximatelyEqual(left, centre - across));
  EXPECT_TRUE(approximatelyEqual(right, centre + across));
  EXPECT_NEAR(Vector3::distance(left, right), 0.064f, 1e-5f);
}

TEST_F(TrackingTest, HandsReportTheirButtonsAndStickFromTheMomentTheyConnect) {
  auto& devices = world.service<engine::InputDevices>();
  const engine::InputDevice right = devices.getDeviceAtNode(engine::XRNode::RightHand);
  bool pressed = true;
  // Before any value is fed, a connection listener can tell the hand has the button.
  ASSERT_TRUE(right.tryGetFeatureValue(engine::CommonUsages::primaryButton, pressed));
  EXPECT_FALSE(pressed);
  play(R"({ "keys": [{ "t": 0, "right": {"primary": true, "secondary": true},
                                "left": {"stick": [0.25, 1]} },
                     { "t": 1, "right": {"tracked": false} }] })");
  world.step(kStep);
  EXPECT_TRUE(right.tryGetFeatureValue(engine::CommonUsages::primaryButton, pressed) && pressed);
  EXPECT_TRUE(right.tryGetFeatureValue(engine::CommonUsages::secondaryButton, pressed) && pressed);
  engine::Vector2 stick;
  const engine::InputDevice left = devices.getDeviceAtNode(engine::XRNode::LeftHand);
  EXPECT_TRUE(left.tryGetFeatureValue(engine::CommonUsages::primary2DAxis, stick));
  EXPECT_EQ(stick, (engine::Vector2{0.25f, 1}));
  // An untracked hand presses nothing.
  test_support::stepFrames(world, 4, kStep);
  EXPECT_TRUE(right.tryGetFeatureValue(engine::CommonUsages::primaryButton, pressed) && !pressed);
}

TEST_F(TrackingTest, RecenterZeroesPositionAndYaw) {
  // Standing at (1, 1.7, 2) turned right, then stepping along +z (to the user's left).
  play(R"({ "keys": [
    { "t": 0, "head": {"position": [1, 1.7, 2], "rotation": [10, 90, 0]} },
    { "t": 10, "head": {"position": [1, 1.7, 3], "rotation": [10, 90, 0]} } ] })");
  world.step(kStep);
  runtime.recenter();
  world.step(kStep);
  const float moved = 0.1f * kStep;  // since the recentre
  EXPECT_TRUE(approximatelyEqual(head.transform().localPosition(), {-moved, 0, 0}, 1e-4f))
      << head.transform().localPosition().toString();
  // Yaw is gone, the pitch stays.
  EXPECT_TRUE(near(head.transform().localRotation(), Quaternion::euler(10, 0, 0)));
}

TEST_F(TrackingTest, KeyboardAndMouseUserWalksLooksAndRaisesHands) {
  sim.useKeyboardMouse();
  auto& input = world.service<engine::Input>();
  EXPECT_EQ(input.cursorLockState(), engine::CursorLockMode::Locked);
  auto& feed = input.feed();
  feed.addMouseDelta({450, 0});  // 90 degrees to the right
  world.step(kStep);
  EXPECT_TRUE(near(head.transform().localRotation(), Quaternion::euler(0, 90, 0)));

  feed.setKey(engine::Key::W, true);
  feed.setKey(engine::Key::Q, true);
  feed.setKey(engine::Key::Alpha2, true);
  test_support::stepFrames(world, 8, kStep);
  const Vector3 p = head.transform().localPosition();
  EXPECT_GT(p.x, 1.0f);  // walked forward, which now is +x
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  EXPECT_GT(leftObject.transform().localPosition().y, p.y);  // lifted above the head
  EXPECT_LT(rightObject.transform().localPosition().y, p.y);
  EXPECT_TRUE(rightHand.getFingerIsPinching(HandFinger::Index));
  EXPECT_FALSE(leftHand.getFingerIsPinching(HandFinger::Index));

  // Escape frees the cursor; the mouse no longer turns the head.
  feed.setKey(engine::Key::Escape, true);
  world.step(kStep);
  EXPECT_EQ(input.cursorLockState(), engine::CursorLockMode::None);
  const Quaternion facing = head.transform().localRotation();
  feed.addMouseDelta({200, 0});
  world.step(kStep);
  EXPECT_TRUE(near(head.transform().localRotation(), facing));
}

}  // namespace
}  // namespace xr::test
