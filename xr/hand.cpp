/*
 * Reads one hand's state from the runtime, answers pinch queries from it and copies its pose to
 * the transform. Enabling registers the hand for the per-frame update and disabling ends that, but
 * the queries go on working through the kept runtime pointer.
 */
#include "xr/hand.h"

#include "engine/core/world.h"
#include "xr/runtime.h"

namespace xr {

const HandState& Hand::state() const {
  // Static because a reference to it is returned; it serves hands that were never enabled.
  static const HandState kUntracked{};
  return runtime_ ? runtime_->handState(handType) : kUntracked;
}

bool Hand::isTracked() const { return state().tracked; }

bool Hand::getFingerIsPinching(HandFinger finger) const {
  const HandState& s = state();
  return s.tracked && s.pinching[static_cast<std::size_t>(finger)];
}

float Hand::getFingerPinchStrength(HandFinger finger) const {
  const HandState& s = state();
  return s.tracked ? s.pinchStrength[static_cast<std::size_t>(finger)] : 0.0f;
}

void Hand::onEnable() {
  runtime_ = &world().service<Runtime>();
  runtime_->add(*this);
}

void Hand::onDisable() {
  if (runtime_) runtime_->remove(*this);
}

void Hand::applyTracking() {
  const HandState& s = state();
  if (!s.tracked) return;
  transform().setLocalPosition(s.pose.position);
  transform().setLocalRotation(s.pose.rotation);
}

}  // namespace xr
