// The simulated headset: a headset back end (loader) with a headless display, a tracked head and
// two tracked hands, for machines without a device. The user it tracks is either a timeline
// script or, in a window, the keyboard and mouse: W/A/S/D walk, the mouse looks while the cursor
// is locked (a click locks it, Escape frees it), holding Q or E lifts the left or right hand above
// the head, holding 1 or 2 pinches the left or right hand. Time comes from the engine only.
//
// Each frame while running it feeds the head device (device, centre-eye and eye poses), the hand
// devices (pose, tracking, trigger = pinch) and the runtime's hand tracking, all in the
// recentred tracking space.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/input/input_devices.h"
#include "xr/hand_tracking.h"
#include "xr/loader_manager.h"
#include "xr/sim/timeline.h"

namespace engine {
class Input;
}

namespace xr {

class Runtime;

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

  // Plays the timeline from now on (engine time); the default is the standing user.
  void setTimeline(Timeline timeline);
  // loadTimeline + setTimeline; on failure the current user stays and `error` says why.
  bool loadTimeline(const std::string& path, std::string& error);
  // Starts at the standing user's pose and locks the cursor.
  void useKeyboardMouse();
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
  TrackingSample toTrackingSpace(const TrackingSample& raw) const;
  void feed(const TrackingSample& sample);
  void feedHand(const engine::InputDevice& device, HandType type, const HandSample& hand);

  engine::World& world_;
  engine::Input& input_;
  engine::InputDevices& devices_;
  Runtime& runtime_;

  Mode mode_ = Mode::Timeline;
  Timeline timeline_;
  double timelineStart_ = 0;

  // Keyboard-and-mouse user.
  engine::Vector3 walkPosition_;
  float yaw_ = 0;
  float pitch_ = 0;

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
