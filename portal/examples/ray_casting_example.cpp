/*
 * Follows a ray from portal to portal each frame and shows its path as line segments. update()
 * hides the lines left from the last frame and starts RayCast(), which calls itself with the ray
 * that Portal::PortalRay() hands back and passes its own segment to DrawLineRenderer(). The line
 * objects are kept in LineRenderInstances and reused between frames; onEnable() has to seed that
 * list, or update() does nothing.
 */
#include "portal/examples/ray_casting_example.h"

#include "engine/core/world.h"
#include "engine/math/ray.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "portal/portal.h"
#include "portal/portal_surface.h"

namespace Quendal::Luminarch {

using engine::Vector3;

void RayCastingExample::onEnable() {
  if (LineRendererPrefab) LineRenderInstances = {LineRendererPrefab};
}

// The template belongs to the scene and survives; the copies made from it are destroyed. Clearing
// the list lets the next onEnable() start again from the template alone.
void RayCastingExample::onDisable() {
  for (const engine::Ref<engine::LineRenderer>& line : LineRenderInstances) {
    if (line && line.get() != LineRendererPrefab.get()) world().destroy(line->sceneObject());
  }
  LineRenderInstances.clear();
}

void RayCastingExample::update() {
  if (!LineRendererPrefab || !ForwardGO || LineRenderInstances.empty()) return;
  // Lines in use are switched on again while drawing, so a path that got shorter leaves no stale
  // segments on show.
  for (const engine::Ref<engine::LineRenderer>& line : LineRenderInstances) {
    if (line) line->sceneObject().setActive(false);
  }
  RayCast(ForwardGO->position(), ForwardGO->forward(), 0);
}

void RayCastingExample::RayCast(const Vector3& start, const Vector3& direction, int iteration) {
  // Stops a ray caught between facing portals. With a limit of 10, iterations 0 to 9 run, and each
  // has the full maxDistance, so the limit is per segment and not for the whole path.
  if (iteration >= maxRecursions) return;
  Vector3 end = start + direction;  // a miss: one metre along the direction as given
  engine::RaycastHit hit;
  if (world().service<engine::Physics>().raycast(start, direction.normalized(), hit, maxDistance,
                                                 layerMask)) {
    end = hit.point;
    Portal* portal =
        hit.collider != nullptr ? hit.collider->sceneObject().getComponent<Portal>() : nullptr;
    if (portal != nullptr) {
      engine::Ray ray{hit.point, direction.normalized()};
      // Rewrites the ray in place. If the portal lacks a partner or a surface, the ray comes back
      // unchanged and the next cast goes on from the hit point in the same direction.
      portal->PortalRay(ray);
      if (ChangeColorOfPortalOnHit && portal->PortalSurface) {
        if (engine::Material* m = portal->PortalSurface->MyMaterialInstance()) {
          m->setColor("_Tint", ColorToChangePortalTo);
        }
      }
      RayCast(ray.origin, ray.direction, iteration + 1);
    }
  }
  DrawLineRenderer(start, end, iteration + 1);
}

void RayCastingExample::DrawLineRenderer(const Vector3& start, const Vector3& end, int n) {
  engine::LineRenderer* line = nullptr;
  const auto index = static_cast<std::size_t>(n - 1);
  if (index < LineRenderInstances.size()) {
    line = LineRenderInstances[index].get();
  }
  // Reached when the list has no such slot or when the line in it has been destroyed.
  if (line == nullptr) {
    engine::LineRenderer* original = LineRendererPrefab.get();
    if (original == nullptr || !ForwardGO) return;
    engine::SceneObject& copy = world().instantiate(original->sceneObject(), ForwardGO.get());
    copy.setHideFlags(engine::HideFlags::DontSave);
    line = copy.getComponent<engine::LineRenderer>();
    if (line == nullptr) return;
    if (index < LineRenderInstances.size()) {
      LineRenderInstances[index] = line;
    } else {
      LineRenderInstances.emplace_back(line);
    }
  }
  line->sceneObject().setActive(true);
  line->setPositionCount(2);
  line->setPosition(0, start);
  line->setPosition(1, end);
}

}  // namespace Quendal::Luminarch
