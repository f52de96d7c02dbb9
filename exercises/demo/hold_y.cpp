/*
 * Leveling takes a share of the remaining tilt each frame, frame time × speed: at speed 1, a 0.02
 * s frame removes about 2%.
 */
#include "exercises/demo/hold_y.h"

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "xr/runtime.h"

void HoldY::start() {
  transform().setRotation(engine::Quaternion::identity());
  world().service<xr::Runtime>().recenter();
}

void HoldY::update() {
  engine::Transform& own = transform();
  const engine::Quaternion level = engine::Quaternion::euler(0, own.eulerAngles().y, 0);
  own.setRotation(
      engine::Quaternion::slerp(own.rotation(), level, world().time().deltaTime() * speed));
}
