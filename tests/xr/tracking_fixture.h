// A rig placed and turned in the world, with the head camera and both hands under its tracking
// space and the simulated headset running: the scene the tracking tests share.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/headset.h"
#include "tests/support/log_capture.h"
#include "xr/hand.h"
#include "xr/head_pose_driver.h"
#include "xr/runtime.h"
#include "xr/sim/simulated_headset.h"

namespace xr::test {

using engine::Quaternion;
using engine::Vector3;

inline constexpr float kStep = 0.25f;

// Notes its object's local position when its per-frame callback runs.
class PoseProbe : public engine::Component {
 public:
  Vector3 seen;

 protected:
  void update() override { seen = transform().localPosition(); }
};

// Within a tenth of a degree by the engine's own angle, which reads the tiniest differences as
// none (the support's sameRotation measures finer and would be stricter).
inline bool near(const Quaternion& a, const Quaternion& b) {
  return Quaternion::angle(a, b) < 0.1f;
}

class TrackingTest : public ::testing::Test {
 protected:
  TrackingTest() {
    rig.transform().setPosition({10, 0, 5});
    rig.transform().setRotation(Quaternion::euler(0, 180, 0));
    head.addComponent<HeadPoseDriver>();
    leftHand.handType = HandType::Left;
    rightHand.handType = HandType::Right;
    test_support::startHeadset(world);
  }

  void play(const char* json) { test_support::playTimeline(world, json); }

  test_support::QuietWorld world;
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

inline constexpr const char* kWalkAndPinch = R"({ "keys": [
  { "t": 0, "head": {"position": [0, 1.7, 0], "rotation": [0, 0, 0]},
            "left": {"position": [-0.2, 1.0, 0.3], "tracked": true, "pinch": false},
            "right": {"position": [0.2, 1.0, 0.3], "tracked": true} },
  { "t": 1, "left": {"pinch": true}, "right": {"tracked": false} },
  { "t": 2, "head": {"position": [0, 1.7, 2], "rotation": [0, 90, 0]},
            "left": {"position": [-0.2, 1.4, 0.5]},
            "right": {"position": [0.6, 1.0, 0.3]} } ] })";

}  // namespace xr::test
