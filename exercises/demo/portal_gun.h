// The desktop demo's portal gun: a mouse click casts a ray from the main camera through the
// middle of its view; where it meets a wall that takes portals (layer 10), the left button puts
// the red portal and the right button the blue one, facing out of the wall.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

class Portal;

class PortalGun : public engine::Component {
 public:
  // Walls that take portals are on this layer.
  static constexpr int kPortalWallLayer = 10;
  // How far in front of the wall a portal stands, metres.
  static constexpr float kWallOffset = 0.6f;

  engine::Ref<Portal> Red;
  engine::Ref<Portal> Blue;

 protected:
  void update() override;
};
