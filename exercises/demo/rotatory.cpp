/*
 * The step ignores frame time, so the tumbling rate follows the frame rate.
 */
#include "exercises/demo/rotatory.h"

#include "engine/core/transform.h"

void Rotatory::update() {
  engine::Transform& t = transform();
  t.setLocalEulerAngles(t.localEulerAngles() + engine::Vector3{speed, speed, 0});
}
