/*
 * Casts one ray a frame and derives from it the line's end points, the hit effect's place and the
 * texture tiling. Hits on a "Ceiling" object change the energy in PortalManager::Statics, which
 * the portal controller clamps and reads in its own update. DisablePrepare ends this by setting
 * `UpdateSaver`, after which update does no more than refresh the tiling.
 */
#include "portal_experience/tarsel_laser.h"

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "portal_experience/portal_manager.h"

using engine::Vector3;

namespace {

// Raw pointers are stored as Refs, so the later loops can skip systems that have been destroyed
// since.
void collectSystems(const engine::SceneObject& root,
                    std::vector<engine::Ref<engine::ParticleSystem>>& out) {
  std::vector<engine::ParticleSystem*> found;
  root.getComponentsInChildren(found);
  out.assign(found.begin(), found.end());
}

}  // namespace

// The particle lists are gathered once; systems added afterwards are not controlled by this beam.
void Tarsel_Laser::start() {
  Laser = getComponent<engine::LineRenderer>();
  collectSystems(sceneObject(), Effects);
  if (HitEffect) collectSystems(*HitEffect, Hit);
}

void Tarsel_Laser::update() {
  // Applies the lengths stored by the previous update, since the ray is cast further down; on the
  // first frame they are all 1.
  if (engine::LineRenderer* line = Laser.get()) {
    engine::Material* m = line->material();
    m->setTextureScale("_MainTex", {Length.x, Length.y});
    m->setTextureScale("_Noise", {Length.z, Length.w});
  }
  if (UpdateSaver) return;

  const Vector3 p = transform().position();
  const Vector3 forward = transform().forward();
  Laser->setPosition(0, p);
  auto& layers = world().layers();
  // The ray tests a single layer, so a chakra beam passes through the room and a room beam through
  // the chakras.
  const engine::LayerMask mask =
      engine::layerBit(layers.nameToLayer(ChakraLaser ? "Chakra" : "Room"));
  engine::RaycastHit hit;
  auto& physics = world().service<engine::Physics>();
  if (physics.raycast(p, forward, hit, MaxLength, mask)) {
    const Vector3 h = hit.point;
    const Vector3 n = hit.normal;
    Laser->setPosition(1, h);
    engine::Transform& effect = HitEffect->transform();
    // Lifts the effect off the surface along its normal by `HitOffset`.
    effect.setPosition(h + n * HitOffset);
    if (useLaserRotation) {
      effect.setRotation(transform().rotation());
    } else {
      effect.lookAt(h + n);
    }
    for (auto& ps : Effects) {
      if (ps && !ps->isPlaying()) ps->play();
    }
    const float length = (p - h).magnitude();
    // Tiling grows with the beam so the pattern keeps its size: at a factor of 1, a beam 3 long
    // repeats the texture 3 times.
    Length.x = MainTextureLength * length;
    Length.z = NoiseTextureLength * length;
    const engine::SceneObject& hitObject = hit.transform->sceneObject();
    logHit(hitObject);
    if (hitObject.compareTag("Ceiling")) {
      PortalManager::Statics& shared = PortalManager::statics(world());
      // A step per frame, not per second: one beam needs about 1000 frames for the full range, two
      // beams together about 500.
      shared._volume += shared.readyToClose ? -0.001f : 0.001f;
    }
  } else {
    const Vector3 e = p + forward * MaxLength;
    Laser->setPosition(1, e);
    HitEffect->transform().setPosition(e);
    for (auto& ps : Hit) {
      if (ps && ps->isPlaying()) ps->stop();
    }
    const float length = (p - e).magnitude();
    Length.x = MainTextureLength * length;
    Length.z = NoiseTextureLength * length;
  }

  // A line that starts disabled appears once both its ends are set. `LaserSaver` lets this happen
  // a single time.
  if (!Laser->enabled() && !LaserSaver) {
    LaserSaver = true;
    Laser->setEnabled(true);
  }
}

// Writes name, parent and grandparent: an object called Wall with no parent gives "hit tag
// Wall//".
void Tarsel_Laser::logHit(const engine::SceneObject& hit) {
  auto& log = world().logger();
  if (!log.enabled()) return;  // nothing would be written: skip composing the line
  // Objects outside the room model may lack a parent or grandparent: their names read empty.
  const engine::Transform* parent = hit.transform().parent();
  const engine::Transform* grandparent = parent ? parent->parent() : nullptr;
  std::string line = "hit tag ";
  line += hit.name();
  line += "/";
  if (parent) line += parent->sceneObject().name();
  line += "/";
  if (grandparent) line += grandparent->sceneObject().name();
  log.info(line);
}

void Tarsel_Laser::DisablePrepare() {
  if (engine::LineRenderer* line = Laser.get()) line->setEnabled(false);
  // Makes update return before the ray, so it can neither restart the effects stopped below nor
  // enable the line again.
  UpdateSaver = true;
  for (auto& ps : Effects) {
    if (ps && ps->isPlaying()) ps->stop();
  }
}

// Looks the systems up at the moment of the call, as this class keeps no list of them.
void Tarsel_Laser2::DisablePrepare() {
  std::vector<engine::ParticleSystem*> systems;
  getComponentsInChildren(systems);
  for (auto* ps : systems) {
    if (ps->isPlaying()) ps->stop();
  }
}
