/*
 * Fires copies of a template ball while Space or the left trigger is held. Devices arrive through
 * the handler that onEnable() both calls and subscribes, and update() then polls the device it
 * kept. _delay is the time since the last shot and paces the firing.
 */
#include "portal/examples/sphere_gun.h"

#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"

namespace Quendal::Luminarch {

// The timer, the device and the listener token are left at their defaults, so each gun paces
// itself and removes its own listener.
SphereGun::SphereGun(const SphereGun& other)
    : engine::Component(other), Prefab(other.Prefab), force(other.force) {}

void SphereGun::onEnable() {
  auto& devices = world().service<engine::InputDevices>();
  std::vector<engine::InputDevice> connected;
  devices.getDevices(connected);
  for (const engine::InputDevice& device : connected) InputDevices_deviceConnected(device);
  connected_ = devices.deviceConnected.addListener(
      [self = engine::Ref<SphereGun>(this)](engine::InputDevice device) {
        if (SphereGun* gun = self.get()) gun->InputDevices_deviceConnected(device);
      });
}

void SphereGun::onDisable() {
  world().service<engine::InputDevices>().deviceConnected.removeListener(connected_);
  connected_ = {};
}

void SphereGun::InputDevices_deviceConnected(engine::InputDevice device) {
  bool pressed = false;
  if (device.tryGetFeatureValue(engine::CommonUsages::primaryButton, pressed) &&
      engine::hasAll(device.characteristics(), engine::InputDeviceCharacteristics::Left)) {
    _leftHandDevice = device;
  }
}

void SphereGun::update() {
  _delay += world().time().deltaTime();
  float v = 1;
  const bool space = world().service<engine::Input>().getKey(engine::Key::Space);
  bool trigger = false;
  // Space takes precedence and fires at full strength; the trigger is read only without it, and
  // its pull then scales the shot.
  if (!space) {
    float value = 0;
    trigger =
        _leftHandDevice.tryGetFeatureValue(engine::CommonUsages::trigger, value) && value > 0.2f;
    if (trigger) v = value;
  }
  // Time beyond the half second is not carried over: with frames of 0.2 s a held trigger fires on
  // every third frame, at 0.6. _delay starts at 0, so the first shot waits as well.
  if (!(space || trigger) || !(_delay > 0.5f)) return;
  _delay = 0;
  const engine::SceneObject* prefab = Prefab.get();
  if (prefab == nullptr) return;
  const engine::Transform& gun = transform();
  engine::SceneObject& bullet =
      world().instantiate(*prefab, gun.position() + gun.forward() * 0.5f, gun.rotation());
  bullet.setName("SphereGunBullet");
  if (auto* body = bullet.getComponent<engine::Rigidbody>()) {
    // With a force of 10 and the trigger half pulled, the impulse is 5. A template without a rigid
    // body is still spawned but gets no push.
    body->addForce(bullet.transform().forward() * force * v, engine::ForceMode::Impulse);
  }
}

}  // namespace Quendal::Luminarch
