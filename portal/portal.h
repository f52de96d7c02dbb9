// A portal: names the partner it looks out of, finds its surface and transporter among its
// children, keeps the collider of the wall it stands on, and maps rays through the pair.
#pragma once

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"

namespace engine {
class Collider;
}

namespace Quendal::Luminarch {

class PortalSurface;
class PortalTransporter;
class PortalRenderer;

class Portal : public engine::Component {
 public:
  // A half turn about the local up axis: local (x, y, z) becomes (−x, y, −z).
  static const engine::Quaternion halfTurn;

  engine::Ref<Portal> OtherPortal;
  engine::Ref<engine::Collider> wallCollider;
  engine::Ref<Quendal::Luminarch::PortalSurface> PortalSurface;
  engine::Ref<Quendal::Luminarch::PortalTransporter> PortalTransporter;
  engine::Ref<PortalRenderer>
      MyRenderer;  // written each frame by every renderer listing this portal

  bool Place(engine::Collider& wall, const engine::Vector3& pos, const engine::Quaternion& rot);
  void SetOtherPortal(Portal* portal) { OtherPortal = portal; }
  void Remove();
  // Carries a ray in front of this portal to the space in front of its partner.
  void PortalRay(engine::Ray& ray) const;

 protected:
  void onEnable() override { Initialise(); }
  void Initialise();
};

}  // namespace Quendal::Luminarch
