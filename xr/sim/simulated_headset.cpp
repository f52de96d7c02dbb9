/*
 * Turns a scripted timeline or the live keyboard and mouse into poses and button states for a head
 * and two hands. On each sampleInput() while started, SimulatedHeadset takes the raw user for its
 * mode, moves it into the recentred tracking space and feeds it to the input devices and the
 * runtime. ScriptedKeyboardMouse replays a timeline's key and mouse entries through the engine's
 * input feed. setTimeline() starts both on one clock, and useKeyboardMouse() stops the script. The
 * devices are connected between start() and stop(), and start() needs initialize() first.
 */
#include "xr/sim/simulated_headset.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "xr/runtime.h"
#include "xr/sim/keyboard_mouse_help.h"

namespace xr {

using engine::CommonUsages;
using engine::InputDeviceCharacteristics;
using engine::Key;
using engine::Quaternion;
using engine::Vector3;
using engine::XRNode;

namespace {

Quaternion yawRotation(float degrees) { return Quaternion::angleAxis(degrees, Vector3::up()); }

// The heading of a rotation in degrees, from where it turns the forward axis: forward along +z
// gives 0, along +x gives 90. Pitch does not change it as long as the forward axis keeps a
// horizontal part.
float yawOf(const Quaternion& rotation) {
  const Vector3 f = rotation * Vector3::forward();
  return std::atan2(f.x, f.z) * engine::mathf::kRad2Deg;
}

}  // namespace

ScriptedKeyboardMouse::ScriptedKeyboardMouse(engine::World& world)
    : world_(world), input_(world.service<engine::Input>()) {}

void ScriptedKeyboardMouse::play(const Timeline& timeline, double start) {
  // Stopping first releases what an earlier script held and resets its mouse travel. After that
  // just the input entries are copied, since the poses are sampled by the headset.
  stop();
  timeline_ = Timeline({}, timeline.input());
  start_ = start;
}

void ScriptedKeyboardMouse::stop() {
  // Holding nothing releases whatever the script still has down; without this, those keys would
  // stay pressed after the script is gone.
  hold({}, 0);
  timeline_ = Timeline();
  travelled_ = {};
}

void ScriptedKeyboardMouse::hold(const std::bitset<engine::kKeyCount>& keys, std::uint8_t buttons) {
  // Only differences from the last call are sent, so a key held over many frames gives one press
  // and one release. If W was held and now W and Q are, the exclusive or leaves just Q to send. In
  // the button mask, bit b stands for mouse button b.
  const std::bitset<engine::kKeyCount> changed = keys ^ keys_;
  if (changed.any()) {
    for (std::size_t k = 0; k < engine::kKeyCount; ++k) {
      if (changed.test(k)) input_.feed().setKey(static_cast<Key>(k), keys.test(k));
    }
  }
  for (int b = 0; b < engine::kMouseButtonCount; ++b) {
    const bool now = (buttons >> b) & 1u;
    if (now != static_cast<bool>((buttons_ >> b) & 1u)) input_.feed().setMouseButton(b, now);
  }
  keys_ = keys;
  buttons_ = buttons;
}

void ScriptedKeyboardMouse::sampleInput() {
  if (!playing()) return;
  const double t = world_.time().timeAsDouble() - start_;
  std::bitset<engine::kKeyCount> keys;
  std::uint8_t buttons = 0;
  if (const InputKey* entry = timeline_.inputAt(t)) {
    for (Key k : entry->keys) keys.set(static_cast<std::size_t>(k));
    buttons = entry->mouseButtons;
  }
  hold(keys, buttons);
  const engine::Vector2 travel = timeline_.mouseTravel(t);
  // The feed takes movement since the last sample, so the total travel is differenced: 200 at one
  // sample and 230 at the next send 30. Working from the total keeps the sum right even when one
  // frame spans several entries.
  const engine::Vector2 delta = travel - travelled_;
  if (delta.x != 0.0f || delta.y != 0.0f) input_.feed().addMouseDelta(delta);
  travelled_ = travel;
}

SimulatedHeadset::SimulatedHeadset(engine::World& world)
    : world_(world),
      input_(world.service<engine::Input>()),
      devices_(world.service<engine::InputDevices>()),
      runtime_(world.service<Runtime>()),
      scripted_(world.service<ScriptedKeyboardMouse>()),
      raw_(standingUser()),
      tracked_(standingUser()) {}

void SimulatedHeadset::setTimeline(Timeline timeline) {
  timeline_ = std::move(timeline);
  // One start time serves both the poses and the scripted input, so a key press at t = 2 falls
  // together with the pose at t = 2.
  timelineStart_ = world_.time().timeAsDouble();
  mode_ = Mode::Timeline;
  scripted_.play(timeline_, timelineStart_);
}

bool SimulatedHeadset::loadTimeline(const std::string& path, std::string& error) {
  // The qualified name is needed: inside the class, loadTimeline alone would find this method and
  // not the free function.
  auto timeline = xr::loadTimeline(path, error);
  if (!timeline) return false;
  setTimeline(std::move(*timeline));
  return true;
}

void SimulatedHeadset::useKeyboardMouse() {
  mode_ = Mode::KeyboardMouse;
  // Releases the script's keys, which would otherwise mix with the user's own.
  scripted_.stop();
  walkPosition_ = standingUser().head.position;
  yaw_ = 0;
  pitch_ = 0;
  input_.setCursorLockState(engine::CursorLockMode::Locked);
  input_.setCursorVisible(false);
}

engine::Vector3 SimulatedHeadset::aimDirection(const Quaternion& head) const {
  const engine::InputFeed& feed = input_.feed();
  // A locked cursor points at nothing, so the aim is where the head looks. The size tests also
  // keep the divisions below away from zero.
  if (input_.cursorLockState() == engine::CursorLockMode::Locked || feed.screenWidth() <= 0 ||
      feed.screenHeight() <= 0) {
    return head * Vector3::forward();
  }
  // The eye under the cursor, 0..1 across it from its bottom left.
  const float half = 0.5f * static_cast<float>(feed.screenWidth());
  const engine::Vector3 mouse = input_.mousePosition();
  // Each half of the window shows one eye, and both halves map to the same range. In a window 1600
  // wide, x = 1200 becomes 400 of 800, so u is 0.5 and the ray goes through the middle of that
  // eye.
  const float x = mouse.x < half ? mouse.x : mouse.x - half;
  const float u = engine::mathf::clamp01(x / half);
  const float v = engine::mathf::clamp01(mouse.y / static_cast<float>(feed.screenHeight()));
  const engine::Camera* camera = engine::Camera::main(world_);
  const float fov = camera ? camera->fieldOfView() : 60.0f;
  const float aspect = camera ? camera->aspect() : 1.0f;
  const float t = std::tan(0.5f * fov * engine::mathf::kDeg2Rad);
  // At depth 1 the view reaches tan(fov / 2) up and down, about 0.577 for 60 degrees, and that
  // times the aspect sideways. Stretching 0..1 to -1..1 covers it from edge to edge.
  const Vector3 local{(2.0f * u - 1.0f) * t * aspect, (2.0f * v - 1.0f) * t, 1.0f};
  return (head * local).normalized();
}

Vector3 SimulatedHeadset::aimPoint(const Vector3& from, const Vector3& direction) const {
  // Stays at the full distance when the ray hits nothing, or when there is no rig or physics to
  // cast it with.
  float distance = kAimDistance;
  // The scene is in world space: through the recentred tracking space and the rig's.
  const engine::Camera* camera = engine::Camera::main(world_);
  const engine::Transform* rig = camera ? camera->transform().parent() : nullptr;
  auto* physics = world_.findService<engine::Physics>();
  if (rig != nullptr && physics != nullptr) {
    // The ray starts in the raw user's space, so it first takes the same step as
    // toTrackingSpace(), then the rig's matrix. The direction must not pick up the origin or the
    // rig's position, hence multiplyVector.
    const Quaternion undoYaw = yawRotation(-originYaw_);
    const engine::Matrix4x4& toWorld = rig->localToWorldMatrix();
    const Vector3 origin = toWorld.multiplyPoint3x4(undoYaw * (from - originPosition_));
    const Vector3 along = toWorld.multiplyVector(undoYaw * direction).normalized();
    engine::RaycastHit hit;
    const engine::LayerMask mask = ~engine::layerBit(engine::Layers::kIgnoreRaycast);
    if (physics->raycast(origin, along, hit, kAimDistance, mask)) distance = hit.distance;
  }
  return from + direction * distance;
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
  // A second start() succeeds without connecting the devices again.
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
  // The head's raw position, height included, becomes the origin, so the head itself then maps to
  // (0, 0, 0). Of its rotation just the heading is taken, which keeps the tracking space level
  // when the user is looking down. The devices see the change at the next sampleInput().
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
  // The help stays on screen, across scene loads too.
  if (!help_)
    help_ = world_.createObject("Keyboard and mouse help").addComponent<KeyboardMouseHelp>();
  // Escape is tested first, so it wins over a click in the same frame.
  if (input_.getKeyDown(Key::Escape)) {
    input_.setCursorLockState(engine::CursorLockMode::None);
    input_.setCursorVisible(true);
  } else if (input_.getMouseButtonDown(0)) {
    input_.setCursorLockState(engine::CursorLockMode::Locked);
    input_.setCursorVisible(false);
  }
  if (input_.cursorLockState() == engine::CursorLockMode::Locked) {
    const engine::Vector2 delta = input_.mouseDelta();
    // At 0.2 degrees per pixel, 100 pixels to the right turn the head by 20 degrees. The fmod
    // keeps the angle small, so it does not lose float precision after many turns.
    yaw_ = std::fmod(yaw_ + delta.x * kLookDegreesPerPixel, 360.0f);
    // Mouse up looks up; a positive pitch looks down.
    pitch_ = engine::mathf::clamp(pitch_ - delta.y * kLookDegreesPerPixel, -kMaxPitch, kMaxPitch);
  }
  const Quaternion yaw = yawRotation(yaw_);
  Vector3 walk{input_.getAxis("Horizontal"), 0.0f, input_.getAxis("Vertical")};
  // W and D together can give (1, 0, 1), which would walk about 1.4 times too fast. Shorter
  // vectors are left alone, so an axis that is partly pressed still walks slower.
  if (walk.sqrMagnitude() > 1.0f) walk = walk.normalized();
  // The step is turned by the yaw alone, so looking up or down neither lifts the user off the
  // floor nor slows the walk.
  walkPosition_ += yaw * walk * (kWalkSpeed * world_.time().deltaTime());

  TrackingSample s;
  s.head = {walkPosition_, Quaternion::euler(pitch_, yaw_, 0.0f)};
  const TrackingSample rest = standingUser();
  const bool both = input_.getMouseButton(1);
  // The target is read for lifted hands only, so the ray is not cast while both are at rest.
  const bool lifting = both || input_.getKey(Key::Q) || input_.getKey(Key::E);
  // What the lifted hands point at: the same point for both.
  const Vector3 target =
      lifting ? aimPoint(walkPosition_, aimDirection(s.head.rotation)) : Vector3::zero();
  // Places one hand relative to the walking head; side is -1 for left and 1 for right. At the
  // starting position a resting left hand is at (-0.2, 0.85, 0.05) and a lifted one at (-0.15, 2,
  // 0.25). The offset turns with the yaw alone, so the hands do not swing when the head pitches.
  // Pinch and grip also work on a resting hand.
  auto place = [&](HandSample& hand, const HandSample& restHand, bool lifted, bool pinch, bool grip,
                   float side) {
    // Lifted: a little in front of and above the head; otherwise relaxed at the side.
    const Vector3 offset =
        lifted ? Vector3{side * 0.15f, 0.3f, 0.25f} : restHand.pose.position - rest.head.position;
    const Vector3 at =
        walkPosition_ + yaw * Vector3{offset.x, 0.0f, offset.z} + Vector3{0.0f, offset.y, 0.0f};
    Quaternion facing = yaw;
    // A target within a millimetre of the hand gives no usable direction, so the hand then keeps
    // facing along the yaw.
    if (lifted && (target - at).sqrMagnitude() > 1e-6f) {
      facing = Quaternion::lookRotation(target - at, yaw * Vector3::up());
    }
    hand.pose = {at, facing};
    hand.tracked = true;
    hand.pinch = pinch;
    hand.grip = grip;
  };
  place(s.left, rest.left, both || input_.getKey(Key::Q), both || input_.getKey(Key::Alpha1),
        input_.getKey(Key::Alpha3), -1.0f);
  place(s.right, rest.right, both || input_.getKey(Key::E), both || input_.getKey(Key::Alpha2),
        input_.getKey(Key::Alpha4), 1.0f);
  return s;
}

TrackingSample SimulatedHeadset::toTrackingSpace(const TrackingSample& raw) const {
  // The origin is taken away first and its yaw undone after, in that order. With an origin yaw of
  // 90, a point 1 m along +x from the origin ends up straight ahead at (0, 0, 1).
  const Quaternion undoYaw = yawRotation(-originYaw_);
  auto map = [&](const Pose& p) -> Pose {
    return {undoYaw * (p.position - originPosition_), undoYaw * p.rotation};
  };
  // Copying the whole sample carries over the tracked flags, buttons and sticks, which need no
  // mapping; the three poses are then replaced.
  TrackingSample s = raw;
  s.head = map(raw.head);
  s.left.pose = map(raw.left.pose);
  s.right.pose = map(raw.right.pose);
  return s;
}

void SimulatedHeadset::feed(const TrackingSample& s) {
  // The eyes sit on the head's own right axis and so tilt with it. An eye distance of 0.064 puts
  // them 0.032 to either side of the centre.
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
  // As with the pinch, an untracked hand reports its controls released and its stick centred, so
  // tracking lost in the middle of a press cannot leave a button held.
  const bool grip = hand.tracked && hand.grip;
  devices_.setFeature(device, CommonUsages::grip, grip ? 1.0f : 0.0f);
  devices_.setFeature(device, CommonUsages::gripButton, grip);
  devices_.setFeature(device, CommonUsages::primaryButton, hand.tracked && hand.primary);
  devices_.setFeature(device, CommonUsages::secondaryButton, hand.tracked && hand.secondary);
  devices_.setFeature(device, CommonUsages::primary2DAxis,
                      hand.tracked ? hand.stick : engine::Vector2{});

  HandState state;
  state.tracked = hand.tracked;
  state.pose = hand.pose;
  const auto index = static_cast<std::size_t>(HandFinger::Index);
  // Just the index finger is set; the other fingers keep the defaults of HandState.
  state.pinchStrength[index] = pinch ? 1.0f : 0.0f;
  state.pinching[index] = pinch;
  runtime_.setHandState(type, state);
}

}  // namespace xr
