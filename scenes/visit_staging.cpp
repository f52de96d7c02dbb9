/*
 * Makes two placements from a per-frame hook, each closed by its own flag: the comets track the
 * portal surface until they start, and the creature is moved once, when first found active.
 */
#include "scenes/visit_staging.h"

#include "engine/render/particle_system.h"
#include "portal/portal_surface.h"
#include "portal_experience/phased_room_movement.h"
#include "portal_experience/portal_manager.h"

namespace scenes {

void VisitStaging::lateUpdate() {
  const bool opened = PortalManager::statics(world()).portal_opened;
  if (engine::ParticleSystem* c = comets.get(); c && !cometsStarted_) {
    // Copied on the opening frame too, ahead of play(), so the comets start from the surface's
    // current position.
    if (const auto* s = surface.get()) c->transform().setPosition(s->transform().position());
    if (opened) {
      cometsStarted_ = true;
      c->play();
    }
  }
  PhasedRoomMovement* p = creature.get();
  if (p && !creaturePlaced_ && p->sceneObject().activeSelf()) {
    // Set before the room check, so a room that is not initialized is not tried again later.
    creaturePlaced_ = true;
    const PhasedRoomMovement::RoomData& room = PhasedRoomMovement::RoomData::statics(world());
    // Where the creature starts its wait; without room bounds it switches itself off at once.
    if (room.IsInitialized()) {
      const engine::Vector3 c = room.Center();
      p->transform().setPosition({c.x, p->outerHeight, c.z});
    }
  }
}

}  // namespace scenes
