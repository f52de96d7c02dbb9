// The simulated headset: a headset back end (loader) with a headless display, a tracked head and
// two tracked hands, for machines without a device. The user it tracks is either a timeline
// script or, in a window, the keyboard and mouse: W/A/S/D walk, the mouse looks while the cursor
// is locked (a click locks it, Escape frees it), holding Q or E lifts the left or right hand above
// the head, holding 1 or 2 pinches the left or right hand, holding 3 or 4 closes it in a grip,
// holding the right mouse button lifts both and pinches both. A lifted hand points at what the
// user looks at (the middle of the view) or, while the cursor is free, at what is under the cursor
// in the eye it is over (the window shows the two eyes side by side). An on-screen help says so.
// Time comes from the engine only.
//
// Each frame while running it feeds the head device (device, centre-eye and eye poses), the hand
// devices (pose, tracking, trigger = pinch, grip) and the runtime's hand tracking, all in the
// recentred tracking space. A timeline's keyboard and mouse (desktop scenes) go to the input
// service through ScriptedKeyboardMouse, whether or not the headset runs.
#pragma once

#include <bitset>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_devices.h"
#include "xr/hand_tracking.h"
#include "xr/loader_manager.h"
#include "xr/sim/timeline.h"

namespace xr {

class Runtime;

// Plays the keys and mouse of a timeline into the input service's feed, just before the feed is
// latched, so gameplay code reads them in the same frame as a person's. Keys and buttons are fed
// only when they change, so a real keyboard beside the script still works.
class ScriptedKeyboardMouse final : public engine::System {
 public:
  static constexpr int kOrder = engine::Input::kOrder - 1;

  explicit ScriptedKeyboardMouse(engine::World& world);

  int order() const override { return kOrder; }
  void sampleInput() override;

  // Plays the timeline's input from `start` (engine time) on; a timeline without input, or
  // stop(), lets go of everything it holds.
  void play(const Timeline& timeline, double start);
  void stop();
  bool playing() const { return !timeline_.input().empty(); }

 private:
  void hold(const std::bitset<engine::kKeyCount>& keys, std::uint8_t buttons);

  engine::World& world_;
  engine::Input& input_;
  Timeline timeline_;
  double start_ = 0;
  engine::Vector2 travelled_;  // mouse pixels fed so far
  std::bitset<engine::kKeyCount> keys_;
  std::uint8_t buttons_ = 0;
};

class SimulatedHeadset final : public engine::System, public Loader {
 public:
  // Reads the keyboard after it is latched, feeds the devices before they are.
  static constexpr int kOrder = -98;
  static constexpr float kWalkSpeed = 1.4f;  // metres per second
  static constexpr float kLookDegreesPerPixel = 0.2f;
  static constexpr float kMaxPitch = 85.0f;

  enum class Mode { Timeline, KeyboardMouse };

  explicit SimulatedHeadset(engine::World& world);

  int order() const override { return kOrder; }
  void sampleInput() override;

  // Plays the timeline from now on (engine time), its keyboard and mouse too; the default is the
  // standing user.
  void setTimeline(Timeline timeline);
  // loadTimeline + setTimeline; on failure the current user stays and `error` says why.
  bool loadTimeline(const std::string& path, std::string& error);
  // Starts at the standing user's pose, locks the cursor and shows the on-screen help; a
  // timeline's keys stop.
  void useKeyboardMouse();
  // A line of the help on what to do in the scene; empty for none.
  void setKeyboardHint(std::string hint) { hint_ = std::move(hint); }
  const std::string& keyboardHint() const { return hint_; }
  // How far a lifted hand aims when nothing is in the way, metres.
  static constexpr float kAimDistance = 5.0f;
  Mode mode() const { return mode_; }
  const Timeline& timeline() const { return timeline_; }
  // Seconds since the timeline was set.
  double timelineTime() const;
  // What was fed last, in tracking space.
  const TrackingSample& trackedSample() const { return tracked_; }
  bool running() const { return started_; }

  // --- Loader ---
  std::string_view name() const override { return "Simulated Headset"; }
  bool initialize() override;
  bool start() override;
  void stop() override;
  void deinitialize() override;
  bool hasDisplay() const override { return true; }
  void recenter() override;

 private:
  TrackingSample keyboardMouseUser();
  // The direction, in the user's raw space, of the ray from the head through the cursor (or the
  // middle of the view while the cursor is locked).
  engine::Vector3 aimDirection(const engine::Quaternion& head) const;
  // Where a ray from the head in raw space meets the scene, or kAimDistance along it.
  engine::Vector3 aimPoint(const engine::Vector3& from, const engine::Vector3& direction) const;
  TrackingSample toTrackingSpace(const TrackingSample& raw) const;
  void feed(const TrackingSample& sample);
  void feedHand(const engine::InputDevice& device, HandType type, const HandSample& hand);

  engine::World& world_;
  engine::Input& input_;
  engine::InputDevices& devices_;
  Runtime& runtime_;
  ScriptedKeyboardMouse& scripted_;

  Mode mode_ = Mode::Timeline;
  Timeline timeline_;
  double timelineStart_ = 0;

  // Keyboard-and-mouse user.
  engine::Vector3 walkPosition_;
  float yaw_ = 0;
  float pitch_ = 0;
  std::string hint_;
  engine::Ref<engine::Component> help_;

  // Tracking origin set by recentring.
  engine::Vector3 originPosition_;
  float originYaw_ = 0;

  TrackingSample raw_;
  TrackingSample tracked_;
  bool initialized_ = false;
  bool started_ = false;
  engine::InputDevice head_, leftHand_, rightHand_;
};

}  // namespace xr
