/*
 * All three local Euler angles are replaced, so an earlier pitch or roll is lost.
 */
#include "exercises/demo/random_appaance.h"

#include "engine/core/random.h"
#include "engine/core/world.h"

void RandomAppaance::start() {
  const float yaw = world().service<engine::Random>().range(0.0f, 359.0f);
  transform().setLocalEulerAngles({0, yaw, 0});
}
