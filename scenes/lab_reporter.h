// Watches the portal lab and prints what happens at its portals, as it happens: each event of a
// transporter (game time, the transporter's object, the event's name, the object it concerns),
// each teleport (the object's world position and velocity before and after) and each portal put
// on another wall. With a trace it
// writes one CSV row per frame with the rolling ball's position and velocity. It ends the run
// when the default user's timeline is over.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/math/vector.h"

namespace engine {
class Rigidbody;
}
namespace Quendal::Luminarch {
class Portal;
class PortalableObject;
class PortalTransporter;
}  // namespace Quendal::Luminarch

namespace scenes {

class LabReporter : public engine::Component {
 public:
  struct Line {
    double time;  // game time, seconds
    std::string text;
  };
  struct TransporterEvent {
    double time;
    std::string transporter;
    std::string event;  // as the transporter names it, e.g. "OnObjectEnteredPortal"
    std::string object;
  };
  struct Teleport {
    double time;
    std::string object;
    std::string from;  // the portal it went into
    engine::Vector3 positionBefore, positionAfter;
    bool hasBody = false;
    engine::Vector3 velocityBefore, velocityAfter;
  };

  std::vector<engine::Ref<Quendal::Luminarch::PortalTransporter>> transporters;
  // Watched for being put somewhere else (by the portal gun).
  std::vector<engine::Ref<Quendal::Luminarch::Portal>> portals;
  engine::Ref<engine::Rigidbody> ball;  // traced
  // The run is over once this much game time has passed (0: never).
  double endsAt = 0;

  const std::vector<Line>& lines() const { return lines_; }
  const std::vector<TransporterEvent>& transporterEvents() const { return events_; }
  const std::vector<Teleport>& teleports() const { return teleports_; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void lateUpdate() override;

 private:
  void heard(const Quendal::Luminarch::PortalTransporter& transporter, const char* event,
             Quendal::Luminarch::PortalableObject* object);
  // Listens to an object's moves from the first time a transporter names it.
  void watch(Quendal::Luminarch::PortalableObject& object);
  void beforeMove(Quendal::Luminarch::PortalableObject& object, Quendal::Luminarch::Portal* from);
  void afterMove(Quendal::Luminarch::PortalableObject& object);
  void watchPortals();
  void report(std::string text);

  struct Subscription {
    engine::Ref<Quendal::Luminarch::PortalTransporter> transporter;
    engine::ListenerToken tokens[4];
  };
  std::vector<Subscription> subscriptions_;
  std::unordered_set<engine::Ref<Quendal::Luminarch::PortalableObject>> watched_;
  struct Move {
    engine::Ref<Quendal::Luminarch::PortalableObject> who;
    Teleport teleport;
  };
  std::vector<Move> moving_;  // begun, not yet ended (followers move inside a move)
  std::shared_ptr<std::ostream> trace_;
  std::vector<Line> lines_;
  std::vector<TransporterEvent> events_;
  std::vector<Teleport> teleports_;
  std::vector<engine::Vector3> portalsAt_;  // parallel to portals
  bool ended_ = false;
};

}  // namespace scenes
