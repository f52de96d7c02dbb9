/*
 * A click becomes a ray, the ray a hit, and the hit a new pose for one of the two existing
 * portals; none is created here.
 */
#include "exercises/demo/portal_gun.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "exercises/demo/portal.h"

using engine::Quaternion;
using engine::Vector3;

void PortalGun::update() {
  const engine::Input& input = world().service<engine::Input>();
  // The left button wins when both go down in the same frame.
  const bool left = input.getMouseButtonDown(0);
  if (!left && !input.getMouseButtonDown(1)) return;
  engine::Camera* camera = engine::Camera::main(world());
  if (camera == nullptr) return;
  engine::RaycastHit hit;
  const engine::Ray ray = camera->viewportPointToRay({0.5f, 0.5f, 0.0f});
  // The ray tests all layers and the wall check comes afterwards, so an object in front of a wall
  // blocks the shot.
  if (!world().service<engine::Physics>().raycast(ray, hit, engine::mathf::kInfinity,
                                                  engine::kAllLayers)) {
    return;
  }
  if (hit.collider->sceneObject().layer() != kPortalWallLayer) return;
  Portal& portal = left ? *Red : *Blue;
  engine::Transform& t = portal.transform();
  t.setRotation(Quaternion::lookRotation(hit.normal, Vector3::up()));
  // The rotation must be set first, since forward then points along the wall's normal and the
  // offset leads away from the wall.
  t.setPosition(hit.point + t.forward() * kWallOffset);
}
