// Re-raises the four events of the portal transporter on the same object, but only for objects
// whose names contain a given text ("" and "*" let every object through).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Quendal::Luminarch {

class PortalableObject;
class PortalTransporter;

class TransporterEventFilter : public engine::Component {
 public:
  TransporterEventFilter() = default;
  // Settings and bindings; the copy finds its own transporter when enabled.
  TransporterEventFilter(const TransporterEventFilter& other);

  std::string NameFilter = "*";

  engine::Event<PortalableObject*> OnObjectEnteredPortal;
  engine::Event<PortalableObject*> OnObjectTransportedAwayFromHere;
  engine::Event<PortalableObject*> OnObjectTransportedToHere;
  engine::Event<PortalableObject*> OnObjectExitedPortal;

  void OnObjectEnteredPortalEvent(PortalableObject* obj);
  void OnObjectTransportedAwayFromHereEvent(PortalableObject* obj);
  void OnObjectTransportedToHereEvent(PortalableObject* obj);
  void OnObjectExitedPortalEvent(PortalableObject* obj);

  bool AllowedByFilter(const PortalableObject* obj) const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  engine::Ref<PortalTransporter> _portalTransporter;
  // The four subscriptions to _portalTransporter's events, in the order above.
  engine::ListenerToken tokens_[4];
};

}  // namespace Quendal::Luminarch
