// The trigger volume of a portal: registers the portalable objects, clone renderers and affector
// spheres that come into it from the front of the surface, releases them when they leave, and
// each frame hands every registered object that has passed behind the surface over to the
// partner's transporter and teleports it through the pair.
#pragma once

#include <unordered_set>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

namespace Quendal::Luminarch {

class CloneRenderer;
class Portal;
class PortalableObject;
class PortalAffectorSphere;

class PortalTransporter : public engine::Component {
 public:
  enum class PortalReason {
    Undefined = 0,
    ExitedCurrentPortalCollider = 1,
    EnteredOtherPortalCollider = 2
  };

  PortalTransporter() = default;
  // Scene settings and event bindings; the copy starts with empty registries.
  PortalTransporter(const PortalTransporter& other);

  Quendal::Luminarch::Portal* GetPortal() const;

  // Registered objects in the order they came in, each at most once.
  std::vector<engine::Ref<PortalableObject>> portalableObjects;
  std::unordered_set<engine::Ref<CloneRenderer>> cloneObjects;
  std::vector<engine::Ref<PortalAffectorSphere>> portalAffectorSpheres;

  engine::Event<PortalableObject*> OnObjectEnteredPortal;
  engine::Event<PortalableObject*> OnObjectTransportedAwayFromHere;
  engine::Event<PortalableObject*> OnObjectTransportedToHere;
  engine::Event<PortalableObject*> OnObjectExitedPortal;

  engine::Ref<engine::Collider> MyCollider;

  // From the transporter's own enable and from its portal's.
  void Initialise();
  // fromPhysics: a collider came into the trigger volume; otherwise the partner hands it over.
  void ExternalTriggerEnter(engine::SceneObject& other, bool fromPhysics);
  void ExternalTriggerExit(engine::SceneObject& other, bool fromPhysics,
                           PortalReason reason = PortalReason::Undefined);

  // Trigger reports reach the component whether it is enabled or not.
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

 protected:
  void onEnable() override { Initialise(); }
  // The hand-over pass.
  void update() override;

 private:
  engine::Ref<Quendal::Luminarch::Portal> _portal;
};

}  // namespace Quendal::Luminarch
