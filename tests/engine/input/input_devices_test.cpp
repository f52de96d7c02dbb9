/*
 * Exercises the device registry owned by a World, from connection through feature reads to
 * disconnection. A test connects a device with a name, characteristic bits and nodes, then reads
 * features through the returned handle. Values given at connection can be read at once, while
 * values fed through setFeature wait for the next world.step. A handle belongs to one connection,
 * so after a disconnect its reads fail, even when a device with the same description is connected
 * again.
 */
#include "engine/input/input_devices.h"

#include <gtest/gtest.h>

#include "tests/support/frame_stepper.h"

namespace engine::test {
namespace {

using C = InputDeviceCharacteristics;

class InputDevicesTest : public ::testing::Test {
 protected:
  // Must stay declared before devices: members initialise in declaration order, and the reference
  // below is fetched from this world.
  World world;
  InputDevices& devices = world.service<InputDevices>();
  // One device covers four nodes, so a lookup by CenterEye has to give the same handle as the head
  // itself.
  InputDevice connectHead() {
    return devices.connect({"hmd",
                            C::HeadMounted | C::TrackedDevice,
                            {XRNode::Head, XRNode::CenterEye, XRNode::LeftEye, XRNode::RightEye}});
  }
  // The name depends on side alone: Left gives "left hand", and any other value gives "right
  // hand". The side bit also joins the mask, which is what lets a lookup tell the two hands apart.
  InputDevice connectHand(C side, XRNode node) {
    return devices.connect({side == C::Left ? "left hand" : "right hand",
                            C::HeldInHand | C::HandTracking | C::TrackedDevice | side,
                            {node}});
  }
};

TEST_F(InputDevicesTest, FeaturesAnnouncedAtConnectionAreReadableAtOnce) {
  DeviceFeatures controls;
  controls.set(CommonUsages::primaryButton, false);
  controls.set(CommonUsages::trigger, 0.25f);
  bool seen = false;
  float trigger = 0;
  // The listener has to be added before connect, because its results are checked straight after
  // connect with no step between. Starting pressed at true means a false reading can only have
  // come from the announced value.
  devices.deviceConnected.addListener([&](InputDevice d) {
    bool pressed = true;
    seen = d.tryGetFeatureValue(CommonUsages::primaryButton, pressed) && !pressed;
    d.tryGetFeatureValue(CommonUsages::trigger, trigger);
  });
  const InputDevice hand = devices.connect(
      {"controller", C::HeldInHand | C::Controller | C::Right, {XRNode::RightHand}, controls});
  EXPECT_TRUE(seen);
  EXPECT_FLOAT_EQ(trigger, 0.25f);
  bool grip = false;
  EXPECT_FALSE(hand.tryGetFeatureValue(CommonUsages::gripButton, grip));  // not announced
  // Fed values replace them from the next input sample on.
  devices.setFeature(hand, CommonUsages::trigger, 1.0f);
  EXPECT_TRUE(hand.tryGetFeatureValue(CommonUsages::trigger, trigger));
  // No step has run since setFeature, so the announced 0.25 is still what a reader sees; the 1.0
  // appears after the step below.
  EXPECT_FLOAT_EQ(trigger, 0.25f);
  world.step(test_support::kFrame);
  EXPECT_TRUE(hand.tryGetFeatureValue(CommonUsages::trigger, trigger));
  EXPECT_FLOAT_EQ(trigger, 1.0f);
}

TEST_F(InputDevicesTest, LookupByCharacteristicsAndNode) {
  const InputDevice head = connectHead();
  const InputDevice left = connectHand(C::Left, XRNode::LeftHand);
  const InputDevice right = connectHand(C::Right, XRNode::RightHand);
  // A device matches only when it has all the wanted bits. 0x1 | 0x100 finds nothing, although the
  // head has the first bit and the left hand the second. The comparison is order-sensitive, and
  // the expected lists follow the order of connection.
  const struct {
    std::uint32_t wanted;
    std::vector<InputDevice> expected;
  } cases[] = {
      {0x100, {left}},              // Left
      {0x200 | 0x4, {right}},       // Right, HeldInHand
      {0x4, {left, right}},         // HeldInHand
      {0x20, {head, left, right}},  // TrackedDevice
      {0x1 | 0x100, {}},            // a left-handed headset: none
      {0x10, {}},                   // EyeTracking
  };
  std::vector<InputDevice> found{head};  // stale content is cleared
  for (const auto& c : cases) {
    devices.getDevicesWithCharacteristics(static_cast<C>(c.wanted), found);
    EXPECT_EQ(found, c.expected) << std::hex << c.wanted;
  }
  EXPECT_EQ(devices.getDeviceAtNode(XRNode::CenterEye), head);
  EXPECT_EQ(devices.getDeviceAtNode(XRNode::RightHand), right);
  EXPECT_EQ(left.name(), "left hand");
  EXPECT_EQ(left.characteristics(), C::HeldInHand | C::HandTracking | C::TrackedDevice | C::Left);
}

TEST_F(InputDevicesTest, ConnectionEventsAndInvalidatedHandles) {
  std::vector<std::string> log;
  devices.deviceConnected.addListener([&](InputDevice d) {
    // The suffixes appear only when validity is unexpected. A clean log therefore shows that the
    // handle is already valid in the connected callback and already invalid in the disconnected
    // one, where its name can still be read.
    log.push_back("+" + std::string(d.name()) + (d.isValid() ? "" : " (invalid)"));
  });
  devices.deviceDisconnected.addListener([&](InputDevice d) {
    log.push_back("-" + std::string(d.name()) + (d.isValid() ? " (still valid)" : ""));
  });
  const InputDevice left = connectHand(C::Left, XRNode::LeftHand);
  EXPECT_TRUE(devices.getDeviceAtNode(XRNode::LeftHand).isValid());
  devices.disconnect(left);
  devices.disconnect(left);  // twice is harmless
  EXPECT_EQ(log, (std::vector<std::string>{"+left hand", "-left hand"}));
  EXPECT_FALSE(left.isValid());
  EXPECT_FALSE(devices.getDeviceAtNode(XRNode::LeftHand).isValid());
  EXPECT_FALSE(InputDevice().isValid());

  const InputDevice again = connectHand(C::Left, XRNode::LeftHand);
  // Name, side and node are the same as before, so equality must rest on the connection and not on
  // the description.
  EXPECT_FALSE(again == left);  // a reconnected device is a new handle
  EXPECT_FALSE(left.isValid());
}

TEST_F(InputDevicesTest, FeaturesShowAfterTheInputSampleAndOnlyOnceReported) {
  const InputDevice head = connectHead();
  devices.setFeature(head, CommonUsages::centerEyePosition, Vector3{0, 1.7f, 0});
  Vector3 position;
  EXPECT_FALSE(head.tryGetFeatureValue(CommonUsages::centerEyePosition, position));
  world.step(test_support::kFrame);
  ASSERT_TRUE(head.tryGetFeatureValue(CommonUsages::centerEyePosition, position));
  EXPECT_EQ(position, (Vector3{0, 1.7f, 0}));
  Quaternion rotation;
  // A sample has been taken by now, but no rotation was ever fed, so the read reports failure
  // instead of a default value.
  EXPECT_FALSE(head.tryGetFeatureValue(CommonUsages::centerEyeRotation, rotation));
  bool pressed = true;
  EXPECT_FALSE(InputDevice().tryGetFeatureValue(CommonUsages::primaryButton, pressed));

  devices.setFeature(head, CommonUsages::centerEyePosition, Vector3{1, 1.7f, 0});
  world.step(test_support::kFrame);
  Vector3 previous;
  // Two samples exist here: the first holds x = 0 and the second x = 1. The previous value is the
  // one from the sample before the latest.
  ASSERT_TRUE(devices.tryGetPreviousFeatureValue(head, CommonUsages::centerEyePosition, previous));
  EXPECT_EQ(previous, (Vector3{0, 1.7f, 0}));
  devices.disconnect(head);
  EXPECT_FALSE(head.tryGetFeatureValue(CommonUsages::centerEyePosition, position));
}

}  // namespace
}  // namespace engine::test
