/*
 * Copies the centre-eye pose from the input devices to the camera's local transform. The runtime
 * serves only for registration, which makes it call applyTracking() while the component is
 * enabled.
 */
#include "xr/head_pose_driver.h"

#include "engine/core/world.h"
#include "engine/input/input_devices.h"
#include "xr/runtime.h"

namespace xr {

using engine::CommonUsages;

void HeadPoseDriver::onEnable() {
  runtime_ = &world().service<Runtime>();
  runtime_->add(*this);
}

void HeadPoseDriver::onDisable() {
  if (runtime_) runtime_->remove(*this);
}

void HeadPoseDriver::applyTracking() {
  const auto* devices = world().findService<engine::InputDevices>();
  if (devices == nullptr) return;
  const engine::InputDevice head = devices->getDeviceAtNode(engine::XRNode::CenterEye);
  engine::Vector3 position;
  engine::Quaternion rotation;
  // Position and rotation are handled separately: a part that the mode excludes or the device
  // cannot supply keeps its last value.
  if (trackingType != TrackingType::RotationOnly &&
      head.tryGetFeatureValue(CommonUsages::centerEyePosition, position)) {
    transform().setLocalPosition(position);
  }
  if (trackingType != TrackingType::PositionOnly &&
      head.tryGetFeatureValue(CommonUsages::centerEyeRotation, rotation)) {
    transform().setLocalRotation(rotation);
  }
}

}  // namespace xr
