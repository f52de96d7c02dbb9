// A gun that shoots the two portals of a pair onto walls: the left mouse button or the right
// hand's primary button places the first portal where the view's ray hits, the right mouse
// button or the secondary button the second; each press fires once. A placed portal grows from
// nothing to its size, and a light flashes.
#pragma once

#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/layers.h"
#include "engine/input/input_devices.h"
#include "engine/math/vector.h"

namespace engine {
class Light;
}

namespace Quendal::Luminarch {

class Portal;

class PortalGunExample : public engine::Component {
 public:
  PortalGunExample() = default;
  // Settings; the copy watches the devices itself once enabled.
  PortalGunExample(const PortalGunExample& other);

  engine::LayerMask layerMask = engine::kDefaultRaycastLayers;
  engine::Ref<Quendal::Luminarch::Portal> portal1;
  engine::Ref<Quendal::Luminarch::Portal> portal2;
  std::unordered_map<engine::Ref<Quendal::Luminarch::Portal>, engine::Vector3> _portalSizes;
  engine::Ref<Quendal::Luminarch::Portal> _targetPortal;
  engine::Ref<engine::Light> light;
  bool _shooting = false;
  bool alignWithViewDirectionOnHorizontalSurfaces = false;
  engine::InputDevice _rightHandDevice;

  // Keeps a right-hand device that has a primary button.
  void InputDevices_deviceConnected(engine::InputDevice device);

 protected:
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

 private:
  void Shoot();
  engine::Sequence FadeInOut();
  engine::Sequence Fade(float to);
  engine::Sequence Scale(engine::Ref<Quendal::Luminarch::Portal> portal, float to);

  engine::ListenerToken connected_;
};

}  // namespace Quendal::Luminarch
