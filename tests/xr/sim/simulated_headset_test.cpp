#include "xr/sim/simulated_headset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_action.h"
#include "engine/input/input_devices.h"
#include "engine/render/gui_draw_list.h"
#include "tests/xr/tracking_fixture.h"
#include "xr/sim/keyboard_mouse_help.h"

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

TEST_F(TrackingTest, AGripIsTheHandControllersGrip) {
  play(R"({ "keys": [
    { "t": 0, "left": {"grip": false}, "right": {"grip": true} },
    { "t": 1, "left": {"grip": true} },
    { "t": 2, "right": {"tracked": false} } ] })");
  engine::InputAction grip("Grip", engine::InputActionType::Value1D);
  grip.addBinding("<XRController>{LeftHand}/grip");
  grip.enable(world);
  auto& devices = world.service<engine::InputDevices>();
  const auto gripOf = [&](engine::XRNode node) {
    bool button = false;
    float value = -1;
    const engine::InputDevice hand = devices.getDeviceAtNode(node);
    EXPECT_TRUE(hand.tryGetFeatureValue(engine::CommonUsages::gripButton, button));
    EXPECT_TRUE(hand.tryGetFeatureValue(engine::CommonUsages::grip, value));
    EXPECT_EQ(button, value == 1.0f);
    return value;
  };
  world.step(kStep);
  EXPECT_EQ(gripOf(engine::XRNode::LeftHand), 0.0f);
  EXPECT_EQ(gripOf(engine::XRNode::RightHand), 1.0f);
  EXPECT_EQ(grip.readValueFloat(), 0.0f);
  test_support::stepFrames(world, 4, kStep);  // t = 1.25
  EXPECT_EQ(grip.readValueFloat(), 1.0f);
  test_support::stepFrames(world, 4, kStep);  // t = 2.25: an untracked hand grips nothing
  EXPECT_EQ(gripOf(engine::XRNode::RightHand), 0.0f);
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
  feed.setKey(engine::Key::Alpha3, true);
  test_support::stepFrames(world, 8, kStep);
  const Vector3 p = head.transform().localPosition();
  EXPECT_GT(p.x, 1.0f);  // walked forward, which now is +x
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  EXPECT_GT(leftObject.transform().localPosition().y, p.y);  // lifted above the head
  EXPECT_LT(rightObject.transform().localPosition().y, p.y);
  EXPECT_TRUE(rightHand.getFingerIsPinching(HandFinger::Index));
  EXPECT_FALSE(leftHand.getFingerIsPinching(HandFinger::Index));
  float leftGrip = 0, rightGrip = 1;
  auto& devices = world.service<engine::InputDevices>();
  devices.getDeviceAtNode(engine::XRNode::LeftHand)
      .tryGetFeatureValue(engine::CommonUsages::grip, leftGrip);
  devices.getDeviceAtNode(engine::XRNode::RightHand)
      .tryGetFeatureValue(engine::CommonUsages::grip, rightGrip);
  EXPECT_EQ(leftGrip, 1.0f);  // 3 grips the left hand
  EXPECT_EQ(rightGrip, 0.0f);

  // Escape frees the cursor; the mouse no longer turns the head.
  feed.setKey(engine::Key::Escape, true);
  world.step(kStep);
  EXPECT_EQ(input.cursorLockState(), engine::CursorLockMode::None);
  const Quaternion facing = head.transform().localRotation();
  feed.addMouseDelta({200, 0});
  world.step(kStep);
  EXPECT_TRUE(near(head.transform().localRotation(), facing));
}

// Notes, in its per-frame callback, what gameplay code reads from the keyboard and mouse.
class InputProbe : public engine::Component {
 public:
  bool w = false, wDown = false, space = false, leftDown = false, left = false, rightDown = false;
  float mouseX = 0;

 protected:
  void update() override {
    const auto& input = world().service<engine::Input>();
    w = input.getKey(engine::Key::W);
    wDown = input.getKeyDown(engine::Key::W);
    space = input.getButton("Jump");
    left = input.getMouseButton(0);
    leftDown = input.getMouseButtonDown(0);
    rightDown = input.getMouseButtonDown(1);
    mouseX += input.mouseDelta().x;
  }
};

TEST_F(TrackingTest, ATimelinesKeysAndMouseReachGameplayInTheirFrame) {
  auto& keys = world.createObject("Probe").addComponent<InputProbe>();
  play(R"({ "input": [
    { "t": 0.5, "keys": ["w"], "mouse": {"move": [40, 0], "buttons": ["left"]} },
    { "t": 1.0, "keys": ["w", "space"], "mouse": {"buttons": []} },
    { "t": 1.5, "keys": [], "mouse": {"move": [0, 0], "buttons": ["right"]} } ] })");
  world.step(kStep);  // t = 0.25: nothing yet
  EXPECT_FALSE(keys.w || keys.left);
  world.step(kStep);  // t = 0.5
  EXPECT_TRUE(keys.w && keys.wDown && keys.left && keys.leftDown);
  world.step(kStep);  // t = 0.75: still held, no new press
  EXPECT_TRUE(keys.w && keys.left);
  EXPECT_FALSE(keys.wDown || keys.leftDown);
  world.step(kStep);  // t = 1.0
  EXPECT_TRUE(keys.w && keys.space);
  EXPECT_FALSE(keys.left);
  world.step(kStep);
  world.step(kStep);  // t = 1.5
  EXPECT_FALSE(keys.w || keys.space);
  EXPECT_TRUE(keys.rightDown);
  // 40 px/s from 0.5 s to 1.5 s.
  EXPECT_NEAR(keys.mouseX, 40.0f, 1e-3f);

  // A real key beside the script is left alone while the script holds nothing new.
  auto& feed = world.service<engine::Input>().feed();
  feed.setKey(engine::Key::W, true);
  world.step(kStep);
  EXPECT_TRUE(keys.w);
  feed.setKey(engine::Key::W, false);

  // Taking over with the keyboard and mouse lets go of what the script held.
  play(R"({ "input": [ { "t": 0, "keys": ["space"] } ] })");
  world.step(kStep);
  EXPECT_TRUE(keys.space);
  sim.useKeyboardMouse();
  world.step(kStep);
  EXPECT_FALSE(keys.space);
}

// A lifted hand's pointing direction, in the tracking space the fixture's hands live in.
Vector3 pointing(const engine::SceneObject& hand) {
  return hand.transform().localRotation() * Vector3::forward();
}

TEST_F(TrackingTest, ALiftedHandPointsWhereTheHeadLooksOrAtTheFreeCursor) {
  sim.useKeyboardMouse();
  auto& input = world.service<engine::Input>();
  auto& feed = input.feed();
  feed.setScreenSize(1024, 512);  // both eyes side by side
  feed.addMouseDelta({0, 200});   // 40 degrees up
  feed.setKey(engine::Key::E, true);
  world.step(kStep);
  // Without a scene in the way, at the point kAimDistance along the look from the head.
  const Vector3 headAt = head.transform().localPosition();
  const Vector3 gaze = head.transform().localRotation() * Vector3::forward();
  const Vector3 target = headAt + gaze * SimulatedHeadset::kAimDistance;
  const Vector3 hand = rightObject.transform().localPosition();
  EXPECT_GT(gaze.y, 0.6f);
  EXPECT_TRUE(approximatelyEqual(pointing(rightObject), (target - hand).normalized(), 1e-3f));
  // The hand at rest does not point.
  EXPECT_NEAR(pointing(leftObject).y, 0.0f, 1e-4f);

  // With the cursor free, at the top of the right eye's middle: higher than the look.
  feed.setKey(engine::Key::Escape, true);
  world.step(kStep);
  feed.setKey(engine::Key::Escape, false);
  feed.setMousePosition({768, 511});
  world.step(kStep);
  const Vector3 up = pointing(rightObject);
  EXPECT_GT(up.y, gaze.y + 0.1f);
  EXPECT_NEAR(up.x, 0.0f, 0.05f);
  // At the left edge of the left eye: to the left of the look.
  feed.setMousePosition({0, 256});
  world.step(kStep);
  EXPECT_LT(pointing(rightObject).x, -0.3f);
}

TEST_F(TrackingTest, TheRightMouseButtonLiftsAndPinchesBothHands) {
  sim.useKeyboardMouse();
  auto& feed = world.service<engine::Input>().feed();
  feed.setMouseButton(1, true);
  world.step(kStep);
  const float headY = head.transform().localPosition().y;
  EXPECT_GT(leftObject.transform().localPosition().y, headY);
  EXPECT_GT(rightObject.transform().localPosition().y, headY);
  EXPECT_TRUE(leftHand.getFingerIsPinching(HandFinger::Index));
  EXPECT_TRUE(rightHand.getFingerIsPinching(HandFinger::Index));
  feed.setMouseButton(1, false);
  world.step(kStep);
  EXPECT_LT(rightObject.transform().localPosition().y, headY);
  EXPECT_FALSE(rightHand.getFingerIsPinching(HandFinger::Index));
}

TEST_F(TrackingTest, TheKeyboardUserIsToldHowOnScreen) {
  sim.setKeyboardHint("Pinch at the ceiling");
  sim.useKeyboardMouse();
  world.step(kStep);
  std::vector<KeyboardMouseHelp*> helps;
  world.findObjectsOfType(helps);
  ASSERT_EQ(helps.size(), 1u);
  const std::vector<std::string> lines = helps[0]->lines();
  const auto says = [&](const std::string& what) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(says("Q / E"));
  EXPECT_TRUE(says("points where you look"));
  EXPECT_TRUE(says("pinch"));
  EXPECT_EQ(lines.back(), "Pinch at the ceiling");
  // Drawn into the frame's GUI list; F1 hides it.
  auto& gui = world.service<engine::GuiDrawList>();
  EXPECT_EQ(gui.frame(), world.time().frameCount());
  EXPECT_FALSE(gui.commands().empty());
  auto& feed = world.service<engine::Input>().feed();
  feed.setKey(engine::Key::F1, true);
  world.step(kStep);
  EXPECT_FALSE(helps[0]->shown());
  // One help, however long the user plays.
  test_support::stepFrames(world, 3, kStep);
  helps.clear();
  world.findObjectsOfType(helps);
  EXPECT_EQ(helps.size(), 1u);
}

}  // namespace
}  // namespace xr::test
