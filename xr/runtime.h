// The headset runtime of a world: its settings and loader manager, the stereo view (eye
// distance, per-eye positions and matrices, pushed into the display cameras each frame),
// recentring, and the tracked poses it hands to the hand and head components each frame.
#pragma once

#include <array>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/camera.h"
#include "xr/hand_tracking.h"
#include "xr/loader_manager.h"

namespace xr {

using engine::StereoEye;

class Hand;
class HeadPoseDriver;

class GeneralSettings {
 public:
  explicit GeneralSettings(engine::World& world) : manager_(world) {}
  LoaderManager& manager() { return manager_; }
  const LoaderManager& manager() const { return manager_; }

 private:
  LoaderManager manager_;
};

class Runtime final : public engine::System {
 public:
  // After the headset drivers and the device latch; its render hook runs before the pipeline's.
  static constexpr int kOrder = -80;
  static constexpr float kDefaultEyeDistance = 0.064f;

  explicit Runtime(engine::World& world);

  int order() const override { return kOrder; }
  // Moves the tracked hands and head cameras to this frame's poses.
  void sampleInput() override;
  // Pushes the per-eye matrices into the enabled cameras that render to the display.
  void render() override;

  // Null when the headset settings are missing altogether.
  GeneralSettings* generalSettings() { return settingsMissing_ ? nullptr : &settings_; }
  // Tests and headset-less builds act out missing settings with this.
  void setGeneralSettingsMissing(bool missing) { settingsMissing_ = missing; }

  bool subsystemsRunning() const;
  // Running with a display.
  bool stereoEnabled() const;
  // Each eye in its own pass (the default), or both in one.
  bool isMultipass() const { return multipass_; }
  void setMultipass(bool on) { multipass_ = on; }
  // Interpupillary distance in metres.
  float eyeDistance() const { return eyeDistance_; }
  void setEyeDistance(float metres) { eyeDistance_ = metres; }

  // World position of an eye of `camera`: half the eye distance along its right axis (Mono:
  // the camera itself).
  engine::Vector3 eyePosition(const engine::Camera& camera, StereoEye eye) const;
  // The same for the main camera; zero without one.
  engine::Vector3 eyePosition(StereoEye eye) const;
  // The camera's view shifted to the eye.
  engine::Matrix4x4 viewMatrix(const engine::Camera& camera, StereoEye eye) const;
  // A symmetric perspective from the camera's field of view, aspect and clip planes.
  engine::Matrix4x4 projectionMatrix(const engine::Camera& camera, StereoEye eye) const;

  // Later head poses read relative to the current one, in position and yaw.
  void recenter();

  // Hand tracking of the running driver, in tracking space; untracked when nothing runs.
  const HandState& handState(HandType hand) const;
  // Driver feed.
  void setHandState(HandType hand, const HandState& state);

  // Called by the components while they are enabled.
  void add(Hand& hand);
  void remove(Hand& hand);
  void add(HeadPoseDriver& driver);
  void remove(HeadPoseDriver& driver);

 private:
  static float eyeOffset(StereoEye eye, float distance);
  void clearStereo();

  engine::World& world_;
  GeneralSettings settings_;
  bool settingsMissing_ = false;
  bool multipass_ = true;
  float eyeDistance_ = kDefaultEyeDistance;
  bool stereoPushed_ = false;
  std::array<HandState, 2> hands_{};
  std::vector<Hand*> handComponents_;
  std::vector<HeadPoseDriver*> headDrivers_;
};

}  // namespace xr
