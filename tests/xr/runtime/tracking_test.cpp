/*
 * Runs the simulated headset frame by frame and checks what arrives in the scene. A timeline, or
 * the keyboard and mouse, sets the user's pose; a world step passes it to the input devices and to
 * the head and hand objects before components get their update(). The fixture hangs head and hands
 * under a tracking space on a moved and turned rig, so local positions compare with the timeline
 * directly and world positions show the rig's placement. Tests count time in steps, four to the
 * second.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/input_action.h"
#include "engine/input/input_devices.h"
#include "xr/hand.h"
#include "xr/head_pose_driver.h"
#include "xr/runtime.h"
#include "xr/sim/simulated_headset.h"

namespace xr::test {
namespace {

using engine::Quaternion;
using engine::Vector3;

// A quarter is exact in binary, so frame * kStep lands exactly on the keys at 1 and 2 and the
// comparisons with 1.0 need no tolerance.
constexpr float kStep = 0.25f;

// Notes its object's local position when its per-frame callback runs.
class PoseProbe : public engine::Component {
 public:
  // Equal to the object's position after the step only if the hand had already been moved when
  // update() ran.
  Vector3 seen;

 protected:
  void update() override { seen = transform().localPosition(); }
};

bool near(const Quaternion& a, const Quaternion& b) { return Quaternion::angle(a, b) < 0.1f; }

// A rig placed and turned in the world, with the head camera and both hands under its tracking
// space, and the simulated headset running.
class TrackingTest : public ::testing::Test {
 protected:
  TrackingTest() {
    world.logger().removeStandardErrorSink();
    // Away from the origin and turned, so that confusing local with world poses would show.
    rig.transform().setPosition({10, 0, 5});
    rig.transform().setRotation(Quaternion::euler(0, 180, 0));
    head.addComponent<HeadPoseDriver>();
    // Tells each hand which side to follow; set before the first step.
    leftHand.handType = HandType::Left;
    rightHand.handType = HandType::Right;
    auto& manager = runtime.generalSettings()->manager();
    manager.initializeLoaderSync();
    manager.startSubsystems();
  }

  // Replaces the headset's timeline; the keys' times are reckoned from there as the tests step on.
  void play(const char* json) {
    std::string error;
    auto timeline = parseTimeline(json, error);
    // On failure this leaves just the helper: the calling test carries on with the timeline it had
    // before.
    ASSERT_TRUE(timeline) << error;
    sim.setTimeline(*timeline);
  }

  // Must come first, as the references below are created from it in order: rig, then space, then
  // the objects under it.
  engine::World world;
  Runtime& runtime = world.service<Runtime>();
  SimulatedHeadset& sim = world.service<SimulatedHeadset>();
  engine::SceneObject& rig = world.createObject("Rig");
  engine::SceneObject& space = world.createObject("TrackingSpace", &rig.transform());
  engine::SceneObject& head = world.createObject("Head", &space.transform());
  engine::SceneObject& leftObject = world.createObject("LeftHand", &space.transform());
  engine::SceneObject& rightObject = world.createObject("RightHand", &space.transform());
  Hand& leftHand = leftObject.addComponent<Hand>();
  Hand& rightHand = rightObject.addComponent<Hand>();
  PoseProbe& probe = leftObject.addComponent<PoseProbe>();
};

// Key 2 repeats neither the pinch nor the lost tracking, so both carry over from key 1. The right
// hand still gets a new position there, which an untracked hand must not follow.
constexpr const char* kWalkAndPinch = R"({ "keys": [
  { "t": 0, "head": {"position": [0, 1.7, 0], "rotation": [0, 0, 0]},
            "left": {"position": [-0.2, 1.0, 0.3], "tracked": true, "pinch": false},
            "right": {"position": [0.2, 1.0, 0.3], "tracked": true} },
  { "t": 1, "left": {"pinch": true}, "right": {"tracked": false} },
  { "t": 2, "head": {"position": [0, 1.7, 2], "rotation": [0, 90, 0]},
            "left": {"position": [-0.2, 1.4, 0.5]},
            "right": {"position": [0.6, 1.0, 0.3]} } ] })";

TEST_F(TrackingTest, HandsAndHeadFollowTheTimelineBeforeTheFrameCallbacks) {
  play(kWalkAndPinch);
  std::string error;
  // Parsed separately, so the expected samples do not come from the headset under test.
  const Timeline timeline = *parseTimeline(kWalkAndPinch, error);
  Vector3 lastRightSeen;
  // Ten frames reach t = 2.5, past the last key, so holding the final pose is covered as well.
  for (int frame = 1; frame <= 10; ++frame) {
    world.step(kStep);
    // The first step already shows t = 0.25, not 0.
    const double t = frame * kStep;
    const TrackingSample expected = timeline.sample(t);
    SCOPED_TRACE("t=" + std::to_string(t));

    EXPECT_TRUE(approximatelyEqual(head.transform().localPosition(), expected.head.position));
    EXPECT_TRUE(near(head.transform().localRotation(), expected.head.rotation));
    EXPECT_TRUE(
        approximatelyEqual(leftObject.transform().localPosition(), expected.left.pose.position));
    EXPECT_EQ(probe.seen, leftObject.transform().localPosition());  // already moved in update()
    EXPECT_EQ(leftHand.isTracked(), true);
    EXPECT_EQ(leftHand.getFingerIsPinching(HandFinger::Index), t >= 1.0);
    EXPECT_FLOAT_EQ(leftHand.getFingerPinchStrength(HandFinger::Index), t >= 1.0 ? 1.0f : 0.0f);
    EXPECT_FALSE(leftHand.getFingerIsPinching(HandFinger::Middle));

    EXPECT_EQ(rightHand.isTracked(), t < 1.0);
    if (rightHand.isTracked()) {
      // Recorded in frames 1 to 3. From frame 4 on the timeline moves the right hand towards x =
      // 0.6, but the object has to stay here.
      lastRightSeen = rightObject.transform().localPosition();
    } else {
      // An untracked hand stays where it was last seen.
      EXPECT_EQ(rightObject.transform().localPosition(), lastRightSeen);
    }
  }
  // Tracking space is local to the rig: turned half round and moved.
  EXPECT_TRUE(approximatelyEqual(head.transform().position(), {10, 1.7f, 3}));
}

TEST_F(TrackingTest, DevicesCarryEyesAndHandsWithPinchAsTrigger) {
  play(kWalkAndPinch);
  engine::InputAction fire("Fire");
  fire.addBinding("<XRController>{LeftHand}/trigger");
  // Enabled before the steps, so the action sees the trigger go from released to pressed.
  fire.enable(world);
  auto& devices = world.service<engine::InputDevices>();
  for (int frame = 1; frame <= 4; ++frame) world.step(kStep);  // t = 1: pinching
  // True for the frame of the change alone, so the loop has to stop exactly on the key where the
  // pinch begins.
  EXPECT_TRUE(fire.wasPressedThisFrame());

  std::vector<engine::InputDevice> lefts;
  devices.getDevicesWithCharacteristics(engine::InputDeviceCharacteristics::Left, lefts);
  ASSERT_EQ(lefts.size(), 1u);
  EXPECT_EQ(lefts[0], devices.getDeviceAtNode(engine::XRNode::LeftHand));
  bool tracked = false;
  // The call's result says whether the device has the feature, `tracked` holds its value; both
  // must be true.
  EXPECT_TRUE(lefts[0].tryGetFeatureValue(engine::CommonUsages::isTracked, tracked) && tracked);

  world.step(kStep);  // t = 1.25: head between keys, turning
  const engine::InputDevice hmd = devices.getDeviceAtNode(engine::XRNode::CenterEye);
  Vector3 centre, left, right;
  Quaternion rotation;
  ASSERT_TRUE(hmd.tryGetFeatureValue(engine::CommonUsages::centerEyePosition, centre));
  ASSERT_TRUE(hmd.tryGetFeatureValue(engine::CommonUsages::centerEyeRotation, rotation));
  ASSERT_TRUE(hmd.tryGetFeatureValue(engine::CommonUsages::leftEyePosition, left));
  ASSERT_TRUE(hmd.tryGetFeatureValue(engine::CommonUsages::rightEyePosition, right));
  // The eyes are spread along the head's own right axis, not along x. At t = 1.25 the head has
  // turned a quarter of the way to 90 degrees, so an offset that ignored rotation would fail.
  const Vector3 across = rotation * Vector3::right() * (runtime.eyeDistance() / 2);
  EXPECT_TRUE(approximatelyEqual(left, centre - across));
  EXPECT_TRUE(approximatelyEqual(right, centre + across));
  EXPECT_NEAR(Vector3::distance(left, right), 0.064f, 1e-5f);
}

TEST_F(TrackingTest, RecenterZeroesPositionAndYaw) {
  // Standing at (1, 1.7, 2) turned right, then stepping along +z (to the user's left).
  play(R"({ "keys": [
    { "t": 0, "head": {"position": [1, 1.7, 2], "rotation": [10, 90, 0]} },
    { "t": 10, "head": {"position": [1, 1.7, 3], "rotation": [10, 90, 0]} } ] })");
  world.step(kStep);
  // Takes the pose of this moment, t = 0.25, as the new origin: the head is then at z = 2.025.
  runtime.recenter();
  world.step(kStep);
  // The head covers 1 unit in 10 seconds, 0.1 a second, which makes 0.025 for one step.
  const float moved = 0.1f * kStep;  // since the recentre
  // The user faced +x when recentring, so a step along +z counts as a step to the left, -x. The
  // height is zeroed along with the rest.
  EXPECT_TRUE(approximatelyEqual(head.transform().localPosition(), {-moved, 0, 0}, 1e-4f))
      << head.transform().localPosition().toString();
  // Yaw is gone, the pitch stays.
  EXPECT_TRUE(near(head.transform().localRotation(), Quaternion::euler(10, 0, 0)));
}

TEST_F(TrackingTest, NothingMovesOrTracksOnceStopped) {
  world.step(kStep);
  const Vector3 before = head.transform().localPosition();
  // With no timeline set, the simulated user stands still in the default pose.
  EXPECT_EQ(before, standingUser().head.position);
  runtime.generalSettings()->manager().stopSubsystems();
  // Set after the stop. The eight steps below last 2 seconds, enough to play it to the end if
  // anything still listened.
  play(kWalkAndPinch);
  for (int i = 0; i < 8; ++i) world.step(kStep);
  EXPECT_EQ(head.transform().localPosition(), before);
  EXPECT_FALSE(leftHand.isTracked());
  EXPECT_FALSE(leftHand.getFingerIsPinching(HandFinger::Index));
}

TEST_F(TrackingTest, KeyboardAndMouseUserWalksLooksAndRaisesHands) {
  sim.useKeyboardMouse();
  auto& input = world.service<engine::Input>();
  EXPECT_EQ(input.cursorLockState(), engine::CursorLockMode::Locked);
  auto& feed = input.feed();
  // So 5 counts of mouse movement make one degree.
  feed.addMouseDelta({450, 0});  // 90 degrees to the right
  world.step(kStep);
  EXPECT_TRUE(near(head.transform().localRotation(), Quaternion::euler(0, 90, 0)));

  // Keys stay down until set to false, so all three are held through the 2 seconds below. W walks,
  // Q lifts the left hand and Alpha2 pinches with the right.
  feed.setKey(engine::Key::W, true);
  feed.setKey(engine::Key::Q, true);
  feed.setKey(engine::Key::Alpha2, true);
  for (int i = 0; i < 8; ++i) world.step(kStep);
  const Vector3 p = head.transform().localPosition();
  EXPECT_GT(p.x, 1.0f);  // walked forward, which now is +x
  // No sideways drift: walking follows the turned head exactly.
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  EXPECT_GT(leftObject.transform().localPosition().y, p.y);  // lifted above the head
  EXPECT_LT(rightObject.transform().localPosition().y, p.y);
  EXPECT_TRUE(rightHand.getFingerIsPinching(HandFinger::Index));
  EXPECT_FALSE(leftHand.getFingerIsPinching(HandFinger::Index));

  // Escape frees the cursor; the mouse no longer turns the head.
  feed.setKey(engine::Key::Escape, true);
  world.step(kStep);
  EXPECT_EQ(input.cursorLockState(), engine::CursorLockMode::None);
  // Read after the step that handles Escape, so it is the heading to keep.
  const Quaternion facing = head.transform().localRotation();
  feed.addMouseDelta({200, 0});
  world.step(kStep);
  // With the cursor still locked, 200 counts would have turned the head by 40 degrees. W is still
  // held, so the position may change and just the rotation is compared.
  EXPECT_TRUE(near(head.transform().localRotation(), facing));
}

}  // namespace
}  // namespace xr::test
