/*
 * The target's height is swapped for the object's own, which keeps the look direction horizontal;
 * with no target the rotation stays untouched.
 */
#include "exercises/demo/faceto.h"

#include "engine/render/camera.h"

void faceto::start() {
  engine::Camera* main = engine::Camera::main(world());
  target = main ? &main->transform() : nullptr;
}

void faceto::update() {
  const engine::Transform* t = target.get();
  if (t == nullptr) return;
  const engine::Vector3 at = t->position();
  transform().lookAt({at.x, transform().position().y, at.z}, engine::Vector3::up());
}
