// A gun that fires physics balls: Space, or the left hand's trigger pressed past a fifth, fires a
// copy of a template ball from in front of the gun, at most once every half second.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/input/input_devices.h"

namespace Quendal::Luminarch {

class SphereGun : public engine::Component {
 public:
  SphereGun() = default;
  // Settings; the copy watches the devices itself once enabled.
  SphereGun(const SphereGun& other);

  engine::Ref<engine::SceneObject> Prefab;  // a template with a rigid body
  float force = 1;
  float _delay = 0;
  engine::InputDevice _leftHandDevice;

  // Keeps a left-hand device that has a primary button.
  void InputDevices_deviceConnected(engine::InputDevice device);

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  engine::ListenerToken connected_;
};

}  // namespace Quendal::Luminarch
