/*
 * Subscribes to the four events of the PortalTransporter found through getComponent and passes
 * each on through an event of the same name when AllowedByFilter accepts the object. The
 * subscriptions last from onEnable to onDisable, which removes them with the tokens stored in
 * between.
 */
#include "portal/transporter_event_filter.h"

#include "engine/core/world.h"
#include "portal/portal_transporter.h"
#include "portal/portalable_object.h"

namespace Quendal::Luminarch {

// _portalTransporter and tokens_ are left empty on purpose: the subscriptions belong to the
// source, and a copy holding its tokens could remove them in its own onDisable.
TransporterEventFilter::TransporterEventFilter(const TransporterEventFilter& other)
    : engine::Component(other),
      NameFilter(other.NameFilter),
      OnObjectEnteredPortal(other.OnObjectEnteredPortal),
      OnObjectTransportedAwayFromHere(other.OnObjectTransportedAwayFromHere),
      OnObjectTransportedToHere(other.OnObjectTransportedToHere),
      OnObjectExitedPortal(other.OnObjectExitedPortal) {}

void TransporterEventFilter::onEnable() {
  _portalTransporter = getComponent<PortalTransporter>();
  PortalTransporter* transporter = _portalTransporter.get();
  if (transporter == nullptr) {
    world().logger().warning("Could not find a PortalTransporter component");
    return;
  }
  // The listeners hold a Ref instead of a raw this and resolve it on each call, so an event raised
  // after the filter is gone does nothing.
  const engine::Ref<TransporterEventFilter> self(this);
  using Handler = void (TransporterEventFilter::*)(PortalableObject*);
  auto bind = [&self](Handler handler) {
    return [self, handler](PortalableObject* obj) {
      if (TransporterEventFilter* filter = self.get()) (filter->*handler)(obj);
    };
  };
  // Each token index must match the event it is removed from in onDisable.
  tokens_[0] = transporter->OnObjectEnteredPortal.addListener(
      bind(&TransporterEventFilter::OnObjectEnteredPortalEvent));
  tokens_[1] = transporter->OnObjectTransportedAwayFromHere.addListener(
      bind(&TransporterEventFilter::OnObjectTransportedAwayFromHereEvent));
  tokens_[2] = transporter->OnObjectTransportedToHere.addListener(
      bind(&TransporterEventFilter::OnObjectTransportedToHereEvent));
  tokens_[3] = transporter->OnObjectExitedPortal.addListener(
      bind(&TransporterEventFilter::OnObjectExitedPortalEvent));
}

void TransporterEventFilter::onDisable() {
  // The Ref is empty when onEnable found no transporter, or when the transporter was destroyed
  // first; then there is nothing to unsubscribe from.
  if (PortalTransporter* transporter = _portalTransporter.get()) {
    transporter->OnObjectEnteredPortal.removeListener(tokens_[0]);
    transporter->OnObjectTransportedAwayFromHere.removeListener(tokens_[1]);
    transporter->OnObjectTransportedToHere.removeListener(tokens_[2]);
    transporter->OnObjectExitedPortal.removeListener(tokens_[3]);
  }
  for (engine::ListenerToken& token : tokens_) token = {};
}

void TransporterEventFilter::OnObjectEnteredPortalEvent(PortalableObject* obj) {
  if (AllowedByFilter(obj)) OnObjectEnteredPortal.invoke(obj);
}

void TransporterEventFilter::OnObjectTransportedAwayFromHereEvent(PortalableObject* obj) {
  if (AllowedByFilter(obj)) OnObjectTransportedAwayFromHere.invoke(obj);
}

void TransporterEventFilter::OnObjectTransportedToHereEvent(PortalableObject* obj) {
  if (AllowedByFilter(obj)) OnObjectTransportedToHere.invoke(obj);
}

void TransporterEventFilter::OnObjectExitedPortalEvent(PortalableObject* obj) {
  if (AllowedByFilter(obj)) OnObjectExitedPortal.invoke(obj);
}

bool TransporterEventFilter::AllowedByFilter(const PortalableObject* obj) const {
  if (NameFilter.empty() || NameFilter == "*") return true;
  // Case-sensitive substring match: "Hand" accepts "LeftHand" but not "lefthand". A null object
  // passes only under the two let-all filters above.
  return obj != nullptr && obj->sceneObject().name().find(NameFilter) != std::string::npos;
}

}  // namespace Quendal::Luminarch
