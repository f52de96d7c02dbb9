/*
 * Feeds tracked poses to the registered components and per-eye matrices to the display cameras.
 * Both hooks depend on the loader manager's running state: sampleInput() does nothing without it,
 * and render() also needs a display. When stereo ends, render() undoes what it pushed to the
 * cameras, with stereoPushed_ remembering that there is something to undo.
 */
#include "xr/runtime.h"

#include <algorithm>

#include "engine/render/render_pipeline.h"
#include "xr/hand.h"
#include "xr/head_pose_driver.h"

namespace xr {

using engine::Camera;
using engine::Matrix4x4;
using engine::Vector3;

Runtime::Runtime(engine::World& world) : world_(world), settings_(world) {}

bool Runtime::subsystemsRunning() const {
  // Missing settings count as not running, whatever the manager's own state.
  return !settingsMissing_ && settings_.manager().subsystemsRunning();
}

bool Runtime::stereoEnabled() const {
  if (!subsystemsRunning()) return false;
  const Loader* loader = settings_.manager().activeLoader();
  return loader != nullptr && loader->hasDisplay();
}

// Signed offset along the camera's right axis: a distance of 0.064 gives -0.032 for the left eye
// and 0.032 for the right.
float Runtime::eyeOffset(StereoEye eye, float distance) {
  switch (eye) {
    case StereoEye::Left:
      return -0.5f * distance;
    case StereoEye::Right:
      return 0.5f * distance;
    case StereoEye::Mono:
      return 0.0f;
  }
  return 0.0f;
}

Vector3 Runtime::eyePosition(const Camera& camera, StereoEye eye) const {
  const auto& t = camera.transform();
  return t.position() + t.right() * eyeOffset(eye, eyeDistance_);
}

Vector3 Runtime::eyePosition(StereoEye eye) const {
  const Camera* camera = Camera::main(world_);
  return camera ? eyePosition(*camera, eye) : Vector3::zero();
}

Matrix4x4 Runtime::viewMatrix(const Camera& camera, StereoEye eye) const {
  // View space keeps the camera's x axis (only z is flipped), so the eye sits at x = offset.
  return Matrix4x4::translate({-eyeOffset(eye, eyeDistance_), 0.0f, 0.0f}) *
         camera.worldToCameraMatrix();
}

// Both eyes get the same projection, so the stereo difference comes from the view matrices alone.
Matrix4x4 Runtime::projectionMatrix(const Camera& camera, StereoEye /*eye*/) const {
  return Matrix4x4::perspective(camera.fieldOfView(), camera.aspect(), camera.nearClipPlane(),
                                camera.farClipPlane());
}

void Runtime::recenter() {
  if (!subsystemsRunning()) return;
  if (Loader* loader = settings_.manager().activeLoader()) loader->recenter();
}

const HandState& Runtime::handState(HandType hand) const {
  static const HandState kUntracked{};
  // hands_ keeps the last state fed in even after the subsystems stop, so this check is what makes
  // the hands read as untracked then.
  if (!subsystemsRunning()) return kUntracked;
  return hands_[static_cast<std::size_t>(hand)];
}

void Runtime::setHandState(HandType hand, const HandState& state) {
  hands_[static_cast<std::size_t>(hand)] = state;
}

void Runtime::add(Hand& hand) {
  // A component listed twice would be posed twice a frame.
  if (std::find(handComponents_.begin(), handComponents_.end(), &hand) == handComponents_.end()) {
    handComponents_.push_back(&hand);
  }
}
void Runtime::remove(Hand& hand) { std::erase(handComponents_, &hand); }

void Runtime::add(HeadPoseDriver& driver) {
  if (std::find(headDrivers_.begin(), headDrivers_.end(), &driver) == headDrivers_.end()) {
    headDrivers_.push_back(&driver);
  }
}
void Runtime::remove(HeadPoseDriver& driver) { std::erase(headDrivers_, &driver); }

void Runtime::sampleInput() {
  if (!subsystemsRunning()) return;
  // Index loops: a component may disable another from its transform callbacks.
  for (std::size_t i = 0; i < handComponents_.size(); ++i) handComponents_[i]->applyTracking();
  for (std::size_t i = 0; i < headDrivers_.size(); ++i) headDrivers_[i]->applyTracking();
}

void Runtime::render() {
  auto* pipeline = world_.findService<engine::RenderPipeline>();
  if (!stereoEnabled()) {
    // Clears once on the change from stereo to mono; later mono frames leave the cameras alone.
    if (stereoPushed_) clearStereo();
    return;
  }
  if (pipeline == nullptr) return;
  for (Camera* camera : pipeline->cameras()) {
    // Cameras drawing into a texture keep their own single view.
    if (!camera->isActiveAndEnabled() || camera->targetTexture() != nullptr) continue;
    camera->setStereoEnabled(true);
    camera->setStereoSeparation(eyeDistance_);
    for (StereoEye eye : {StereoEye::Left, StereoEye::Right}) {
      // Pushed again each frame because the view follows the camera's current transform and eye
      // distance.
      camera->setStereoViewMatrix(eye, viewMatrix(*camera, eye));
      camera->setStereoProjectionMatrix(eye, projectionMatrix(*camera, eye));
    }
  }
  stereoPushed_ = true;
}

void Runtime::clearStereo() {
  stereoPushed_ = false;
  auto* pipeline = world_.findService<engine::RenderPipeline>();
  if (pipeline == nullptr) return;
  // Unlike render(), this does not skip disabled cameras, so one switched off since the last push
  // does not keep old eye matrices.
  for (Camera* camera : pipeline->cameras()) {
    if (camera->targetTexture() != nullptr) continue;
    camera->setStereoEnabled(false);
    camera->resetStereoViewMatrices();
    camera->resetStereoProjectionMatrices();
  }
}

}  // namespace xr
