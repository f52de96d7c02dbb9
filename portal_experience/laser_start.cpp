/*
 * Fire switches the laser on or off and acts only on a change of state. Switching on spawns the
 * prefab at FirePoint and caches its beam script; switching off uses that cache to wind the beam
 * down.
 */
#include "portal_experience/laser_start.h"

#include "engine/core/world.h"
#include "portal_experience/tarsel_laser.h"

void LaserStart::Fire(bool f) {
  if (f == fire) return;
  if (fire) {
    // The prefab may carry either beam type, so both are tried.
    if (Tarsel_Laser* beam = LaserScript.get()) beam->DisablePrepare();
    if (Tarsel_Laser2* beam = LaserScript2.get()) beam->DisablePrepare();
    if (Instance) world().destroy(*Instance, 1.0f);
  } else {
    // A laser still waiting out its delay goes now.
    if (Instance) world().destroyImmediate(*Instance);
    const engine::Transform& at = FirePoint->transform();
    engine::SceneObject& laser = world().instantiate(*Prefabs[static_cast<std::size_t>(Prefab)],
                                                     at.position(), at.rotation());
    laser.transform().setParent(&transform(), true);
    Instance = laser;
    LaserScript = laser.getComponent<Tarsel_Laser>();
    LaserScript2 = laser.getComponent<Tarsel_Laser2>();
  }
  fire = f;
  RayParticles->setActive(f);
}
