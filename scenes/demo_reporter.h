// Watches the desktop demo and reports what a player would follow: where the player starts, each
// jump, each portal placed (where, facing which way), each teleport (from where to where, through
// which portal). The run ends a while after the first teleport once the input script is over.
// Trace columns: time, the player's position, yaw and pitch, grounded, vertical speed, and both
// portals' positions.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "scenes/arc_reporter.h"

class PlayerControls;
class Portal;
namespace engine {
class CharacterController;
}

namespace scenes {

class DemoReporter : public ArcReporter {
 public:
  engine::Ref<PlayerControls> player;
  engine::Ref<Portal> red;
  engine::Ref<Portal> blue;
  // Seconds after the first teleport (and the end of the input script) at which the run ends.
  double endAfter = 1.5;

  int teleports() const { return teleports_; }
  // Which room a point is in: "the hall", "the gallery", "the chamber" or "outside".
  static std::string roomOf(const engine::Vector3& p);

 protected:
  void start() override;
  void lateUpdate() override;
  std::string traceHeader() const override;

 private:
  struct PortalPose {
    engine::Vector3 position;
    engine::Quaternion rotation;
  };
  void watchPortal(const char* name, const Portal& portal, PortalPose& last);

  engine::Vector3 lastPosition_;
  PortalPose red_, blue_;
  bool grounded_ = true;
  int teleports_ = 0;
  double lastTeleport_ = -1;
};

}  // namespace scenes
