#include "xr/sim/simulated_headset.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "xr/runtime.h"

namespace xr {

using engine::CommonUsages;
using engine::InputDeviceCharacteristics;
using engine::Key;
using engine::Quaternion;
using engine::Vector3;
using engine::XRNode;

namespace {

Quaternion yawRotation(float degrees) { return Quaternion::angleAxis(degrees, Vector3::up()); }

float yawOf(const Quaternion& rotation) {
  const Vector3 f = rotation * Vector3::forward();
  return std::atan2(f.x, f.z) * engine::mathf::kRad2Deg;
}

}  // namespace

SimulatedHeadset::SimulatedHeadset(engine::World& world)
    : world_(world),
      input_(world.service<engine::Input>()),
      devices_(world.service<engine::InputDevices>()),
      runtime_(world.service<Runtime>()),
      raw_(standingUser()),
      tracked_(standingUser()) {}

void SimulatedHeadset::setTimeline(Timeline timeline) {
  timeline_ = std::move(timeline);
  timelineStart_ = world_.time().timeAsDouble();
  mode_ = Mode::Timeline;
}

bool SimulatedHeadset::loadTimeline(const std::string& path, std::string& error) {
  auto timeline = xr::loadTimeline(path, error);
  if (!timeline) return false;
  setTimeline(std::move(*timeline));
  return true;
}

void SimulatedHeadset::useKeyboardMouse() {
  mode_ = Mode::KeyboardMouse;
  walkPosition_ = standingUser().head.position;
  yaw_ = 0;
  pitch_ = 0;
  input_.setCursorLockState(engine::CursorLockMode::Locked);
  input_.setCursorVisible(false);
}

double SimulatedHeadset::timelineTime() const {
  return world_.time().timeAsDouble() - timelineStart_;
}

bool SimulatedHeadset::initialize() {
  initialized_ = true;
  return true;
}

bool SimulatedHeadset::start() {
  if (!initialized_) return false;
  if (started_) return true;
  using C = InputDeviceCharacteristics;
  head_ = devices_.connect({"Simulated Headset",
                            C::HeadMounted | C::TrackedDevice,
                            {XRNode::Head, XRNode::CenterEye, XRNode::LeftEye, XRNode::RightEye}});
  // The hands report their controls from the start, so a connection listener sees them.
  engine::DeviceFeatures controls;
  controls.set(CommonUsages::trigger, 0.0f);
  controls.set(CommonUsages::triggerButton, false);
  controls.set(CommonUsages::primaryButton, false);
  controls.set(CommonUsages::secondaryButton, false);
  controls.set(CommonUsages::primary2DAxis, engine::Vector2{});
  leftHand_ = devices_.connect({"Simulated Hand - Left",
                                C::HeldInHand | C::HandTracking | C::TrackedDevice | C::Left,
                                {XRNode::LeftHand},
                                controls});
  rightHand_ = devices_.connect({"Simulated Hand - Right",
                                 C::HeldInHand | C::HandTracking | C::TrackedDevice | C::Right,
                                 {XRNode::RightHand},
                                 controls});
  runtime_.setHandState(HandType::Left, {});
  runtime_.setHandState(HandType::Right, {});
  started_ = true;
  return true;
}

void SimulatedHeadset::stop() {
  if (!started_) return;
  started_ = false;
  for (const auto& device : {head_, leftHand_, rightHand_}) devices_.disconnect(device);
  head_ = leftHand_ = rightHand_ = {};
  runtime_.setHandState(HandType::Left, {});
  runtime_.setHandState(HandType::Right, {});
}

void SimulatedHeadset::deinitialize() {
  stop();
  initialized_ = false;
}

void SimulatedHeadset::recenter() {
  originPosition_ = raw_.head.position;
  originYaw_ = yawOf(raw_.head.rotation);
}

void SimulatedHeadset::sampleInput() {
  if (!started_) return;
  raw_ = mode_ == Mode::KeyboardMouse ? keyboardMouseUser() : timeline_.sample(timelineTime());
  tracked_ = toTrackingSpace(raw_);
  feed(tracked_);
}

TrackingSample SimulatedHeadset::keyboardMouseUser() {
  if (input_.getKeyDown(Key::Escape)) {
    input_.setCursorLockState(engine::CursorLockMode::None);
    input_.setCursorVisible(true);
  } else if (input_.getMouseButtonDown(0)) {
    input_.setCursorLockState(engine::CursorLockMode::Locked);
    input_.setCursorVisible(false);
  }
  if (input_.cursorLockState() == engine::CursorLockMode::Locked) {
    const engine::Vector2 delta = input_.mouseDelta();
    yaw_ = std::fmod(yaw_ + delta.x * kLookDegreesPerPixel, 360.0f);
    // Mouse up looks up; a positive pitch looks down.
    pitch_ = engine::mathf::clamp(pitch_ - delta.y * kLookDegreesPerPixel, -kMaxPitch, kMaxPitch);
  }
  const Quaternion yaw = yawRotation(yaw_);
  Vector3 walk{input_.getAxis("Horizontal"), 0.0f, input_.getAxis("Vertical")};
  if (walk.sqrMagnitude() > 1.0f) walk = walk.normalized();
  walkPosition_ += yaw * walk * (kWalkSpeed * world_.time().deltaTime());

  TrackingSample s;
  s.head = {walkPosition_, Quaternion::euler(pitch_, yaw_, 0.0f)};
  const TrackingSample rest = standingUser();
  auto place = [&](HandSample& hand, const HandSample& restHand, bool lifted, bool pinch,
                   float side) {
    // Lifted: a little in front of and above the head; otherwise relaxed at the side.
    const Vector3 offset =
        lifted ? Vector3{side * 0.15f, 0.3f, 0.25f} : restHand.pose.position - rest.head.position;
    hand.pose = {
        walkPosition_ + yaw * Vector3{offset.x, 0.0f, offset.z} + Vector3{0.0f, offset.y, 0.0f},
        yaw};
    hand.tracked = true;
    hand.pinch = pinch;
  };
  place(s.left, rest.left, input_.getKey(Key::Q), input_.getKey(Key::Alpha1), -1.0f);
  place(s.right, rest.right, input_.getKey(Key::E), input_.getKey(Key::Alpha2), 1.0f);
  return s;
}

TrackingSample SimulatedHeadset::toTrackingSpace(const TrackingSample& raw) const {
  const Quaternion undoYaw = yawRotation(-originYaw_);
  auto map = [&](const Pose& p) -> Pose {
    return {undoYaw * (p.position - originPosition_), undoYaw * p.rotation};
  };
  TrackingSample s = raw;
  s.head = map(raw.head);
  s.left.pose = map(raw.left.pose);
  s.right.pose = map(raw.right.pose);
  return s;
}

void SimulatedHeadset::feed(const TrackingSample& s) {
  const float halfEye = 0.5f * runtime_.eyeDistance();
  const Vector3 right = s.head.right();
  devices_.setFeature(head_, CommonUsages::isTracked, true);
  devices_.setFeature(head_, CommonUsages::devicePosition, s.head.position);
  devices_.setFeature(head_, CommonUsages::deviceRotation, s.head.rotation);
  devices_.setFeature(head_, CommonUsages::centerEyePosition, s.head.position);
  devices_.setFeature(head_, CommonUsages::centerEyeRotation, s.head.rotation);
  devices_.setFeature(head_, CommonUsages::leftEyePosition, s.head.position - right * halfEye);
  devices_.setFeature(head_, CommonUsages::leftEyeRotation, s.head.rotation);
  devices_.setFeature(head_, CommonUsages::rightEyePosition, s.head.position + right * halfEye);
  devices_.setFeature(head_, CommonUsages::rightEyeRotation, s.head.rotation);
  feedHand(leftHand_, HandType::Left, s.left);
  feedHand(rightHand_, HandType::Right, s.right);
}

void SimulatedHeadset::feedHand(const engine::InputDevice& device, HandType type,
                                const HandSample& hand) {
  devices_.setFeature(device, CommonUsages::isTracked, hand.tracked);
  devices_.setFeature(device, CommonUsages::devicePosition, hand.pose.position);
  devices_.setFeature(device, CommonUsages::deviceRotation, hand.pose.rotation);
  // A pinch is what a hand-tracking runtime offers in place of a trigger.
  const bool pinch = hand.tracked && hand.pinch;
  devices_.setFeature(device, CommonUsages::trigger, pinch ? 1.0f : 0.0f);
  devices_.setFeature(device, CommonUsages::triggerButton, pinch);
  devices_.setFeature(device, CommonUsages::primaryButton, hand.tracked && hand.primary);
  devices_.setFeature(device, CommonUsages::secondaryButton, hand.tracked && hand.secondary);
  devices_.setFeature(device, CommonUsages::primary2DAxis,
                      hand.tracked ? hand.stick : engine::Vector2{});

  HandState state;
  state.tracked = hand.tracked;
  state.pose = hand.pose;
  const auto index = static_cast<std::size_t>(HandFinger::Index);
  state.pinchStrength[index] = pinch ? 1.0f : 0.0f;
  state.pinching[index] = pinch;
  runtime_.setHandState(type, state);
}

}  // namespace xr
