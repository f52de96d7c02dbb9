// Keeps what the portal controller switches on where it belongs before it is first seen: the
// comets wait, not yet emitting, at the portal surface and start when the portal opens; the
// creature, switched on at the opening, is drawn from its first frame at its waiting point high
// above the ceiling's centre rather than where the scene built it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class ParticleSystem;
}
namespace Quendal::Luminarch {
class PortalSurface;
}
class PhasedRoomMovement;

namespace scenes {

class VisitStaging : public engine::Component {
 public:
  engine::Ref<Quendal::Luminarch::PortalSurface> surface;
  engine::Ref<engine::ParticleSystem> comets;
  engine::Ref<PhasedRoomMovement> creature;

 protected:
  // Late, after the controller's step of the opening frame and before the frame is drawn.
  void lateUpdate() override;

 private:
  bool cometsStarted_ = false;
  bool creaturePlaced_ = false;
};

}  // namespace scenes
