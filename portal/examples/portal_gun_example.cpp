/*
 * Turns button presses into portal placements where the object's forward ray hits. update()
 * chooses the portal and lets one shot through per press, then Shoot() poses it at zero scale and
 * starts two frame-by-frame sequences, one for the light and one for the growth. Those sequences
 * run on after Shoot() returns, so they check their references again after waiting. start() has to
 * record the portals' sizes before the first shot, because Shoot() wipes the scale they grow back
 * to.
 */
#include "portal/examples/portal_gun_example.h"

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/light.h"
#include "portal/portal.h"

namespace Quendal::Luminarch {

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr float kRange = 40;
}  // namespace

// Per-gun state starts afresh. Sharing connected_ would let the copy's onDisable() remove the
// original's listener.
PortalGunExample::PortalGunExample(const PortalGunExample& other)
    : engine::Component(other),
      layerMask(other.layerMask),
      portal1(other.portal1),
      portal2(other.portal2),
      light(other.light),
      alignWithViewDirectionOnHorizontalSurfaces(other.alignWithViewDirectionOnHorizontalSurfaces) {
}

void PortalGunExample::onEnable() {
  auto& devices = world().service<engine::InputDevices>();
  std::vector<engine::InputDevice> connected;
  devices.getDevices(connected);
  // Devices already present go through the same handler as later arrivals; if several match, the
  // last one is kept.
  for (const engine::InputDevice& device : connected) InputDevices_deviceConnected(device);
  // The listener holds a Ref instead of this, so a call after the gun is gone finds null and does
  // nothing.
  connected_ = devices.deviceConnected.addListener(
      [self = engine::Ref<PortalGunExample>(this)](engine::InputDevice device) {
        if (PortalGunExample* gun = self.get()) gun->InputDevices_deviceConnected(device);
      });
}

void PortalGunExample::onDisable() {
  world().service<engine::InputDevices>().deviceConnected.removeListener(connected_);
  connected_ = {};
}

void PortalGunExample::InputDevices_deviceConnected(engine::InputDevice device) {
  bool pressed = false;
  // The read tests that the device has such a button; the value in pressed is not used.
  if (device.tryGetFeatureValue(engine::CommonUsages::primaryButton, pressed) &&
      engine::hasAll(device.characteristics(), engine::InputDeviceCharacteristics::Right)) {
    _rightHandDevice = device;
  }
}

void PortalGunExample::start() {
  _portalSizes.clear();
  if (portal1 && portal2) {
    _portalSizes[portal1] = portal1->transform().localScale();
    _portalSizes[portal2] = portal2->transform().localScale();
  }
}

void PortalGunExample::update() {
  _targetPortal = portal1;
  const engine::Input& input = world().service<engine::Input>();
  bool primary = false;
  bool secondary = false;
  if (_rightHandDevice.isValid()) {
    _rightHandDevice.tryGetFeatureValue(engine::CommonUsages::primaryButton, primary);
    _rightHandDevice.tryGetFeatureValue(engine::CommonUsages::secondaryButton, secondary);
  }
  const bool first = input.getMouseButton(0) || primary;
  const bool second = input.getMouseButton(1) || secondary;
  if (!_shooting) {
    if (first) {
      _shooting = true;
      Shoot();
    } else if (second) {
      _targetPortal = portal2;
      _shooting = true;
      Shoot();
    }
  }
  // Rearms once both buttons are up: while the left one is still held, pressing the right one
  // fires nothing.
  if (!first && !second) _shooting = false;
}

void PortalGunExample::Shoot() {
  const Vector3 origin = transform().position();
  const Vector3 direction = transform().forward().normalized();
  engine::RaycastHit hit;
  if (!world().service<engine::Physics>().raycast(origin, direction, hit, kRange, layerMask)) {
    return;
  }
  stopAllSequences();
  startSequence(FadeInOut());

  Portal* target = _targetPortal.get();
  if (target == nullptr) return;
  engine::Transform& t = target->transform();
  // Its back, local (0, 0, −1), along the wall's normal: the surface faces out of the wall.
  t.setPositionAndRotation(hit.point, Quaternion::lookRotation(-hit.normal));
  t.setLocalScale(Vector3::zero());
  target->wallCollider =
      hit.collider != nullptr ? hit.collider->getComponentInChildren<engine::Collider>() : nullptr;
  const Vector3 euler = t.eulerAngles();
  t.setEulerAngles({euler.x, euler.y, 0});

  // With roll cleared, the portal's up gives a dot of 1 on a wall and 0 on a floor. The limit of
  // 0.5 matches a pitch of 60 degrees, so a 45-degree slope (0.71) keeps the wall pose.
  if (alignWithViewDirectionOnHorizontalSurfaces &&
      std::fabs(Vector3::dot(t.up(), Vector3::up())) < 0.5f) {
    // A floor or ceiling: the portal's up follows the shot.
    t.setRotation(Quaternion::lookRotation(hit.normal, hit.point - origin));
    // lookRotation aimed forward out of the surface; the half turn puts the back on the normal
    // again and leaves up alone.
    t.rotate(Vector3::up(), 180, engine::Space::Self);
  }
  t.setLocalScale(Vector3::zero());
  startSequence(Scale(target, 1));
}

engine::Sequence PortalGunExample::FadeInOut() {
  if (!light) co_return;
  light->setEnabled(true);
  co_await Fade(5);
  co_await Fade(0);
  if (light) light->setEnabled(false);
}

// Halves the gap each frame: from 0 to 5 it passes 2.5 and 3.75 and ends after nine steps, near
// 4.99.
engine::Sequence PortalGunExample::Fade(float to) {
  if (!light) co_return;
  float d = to - light->intensity();
  while (std::fabs(d) > 0.01f) {
    light->setIntensity(light->intensity() + d * 0.5f);
    d = to - light->intensity();
    co_await engine::nextFrame();
    if (!light) co_return;
  }
}

// Closes the gap measured on x and moves all axes in proportion to the recorded size. For a size
// of (2, 3, 1) and a scale of zero, d is 2, the first step adds (0.4, 0.6, 0.2) and d becomes 1.6.
engine::Sequence PortalGunExample::Scale(engine::Ref<Portal> portal, float to) {
  if (!portal) co_return;
  const auto size = _portalSizes.find(portal);
  if (size == _portalSizes.end()) co_return;
  // Copied before the first wait, since a change to _portalSizes while suspended could invalidate
  // the iterator.
  const Vector3 s = size->second;
  float d = to * s.x - portal->transform().localScale().x;
  while (std::fabs(d) > 0.01f) {
    portal->transform().setLocalScale(portal->transform().localScale() + s * d * 0.1f);
    d = to * s.x - portal->transform().localScale().x;
    co_await engine::nextFrame();
    if (!portal) co_return;
  }
}

}  // namespace Quendal::Luminarch
