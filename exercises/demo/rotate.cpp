#include "exercises/demo/rotate.h"

#include "engine/core/transform.h"

void Rotate::update() {
  engine::Transform& t = transform();
  // Each axis is its own read and write of the Euler angles.
  if (x) t.setLocalEulerAngles(t.localEulerAngles() + engine::Vector3{speed, 0, 0});
  if (y) t.setLocalEulerAngles(t.localEulerAngles() + engine::Vector3{0, speed, 0});
  if (z) t.setLocalEulerAngles(t.localEulerAngles() + engine::Vector3{0, 0, speed});
}
