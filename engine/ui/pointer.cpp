/*
 * Turns the head's ray and the mouse position into enter, exit and click events. On each frame
 * sampleInput refreshes the canvas layout, finds what an enabled pointer meets through cast or
 * castScreen, hands the handler found to retarget, and only then raises a click. The gaze is
 * finished, listeners included, before the mouse starts. Both pointers share the hover count kept
 * in PointerEvents, which retarget alone changes here.
 */
#include "engine/ui/pointer.h"

#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// The nearest enabled PointerEvents from the object up through its ancestors.
PointerEvents* handlerFor(const SceneObject& object) {
  for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
    for (const auto& c : t->sceneObject().components()) {
      auto* events = dynamic_cast<PointerEvents*>(c.get());
      // A disabled handler does not end the climb, so an enabled one on an ancestor still gets the
      // events.
      if (events != nullptr && events->isAlive() && events->isActiveAndEnabled()) return events;
    }
  }
  return nullptr;
}

// Later canvases of one sorting order draw over earlier ones.
bool drawnAbove(const Canvas& a, const Canvas& b) {
  if (a.sortingOrder() != b.sortingOrder()) return a.sortingOrder() > b.sortingOrder();
  return a.instanceId() > b.instanceId();
}

}  // namespace

Pointer::Pointer(World& world) : world_(world) { pointers_[0].enabled = true; }

const PointerHit& Pointer::hit(PointerSource source) const {
  return pointers_[static_cast<int>(source)].hit;
}

PointerEvents* Pointer::target(PointerSource source) const {
  return pointers_[static_cast<int>(source)].target.get();
}

void Pointer::sampleInput() {
  // A pointer that was switched off while it had a target needs one more pass, in which retarget
  // is given null and raises the exit.
  if (!pointers_[0].enabled && !pointers_[1].enabled && !pointers_[0].target &&
      !pointers_[1].target) {
    return;
  }
  // Rectangles as the user saw them drawn, including canvases made since.
  if (auto* ui = world_.findService<UiSystem>()) ui->layout();
  Camera* camera = Camera::main(world_);

  State& gaze = pointers_[0];
  gaze.hit = {};
  if (gaze.enabled && camera != nullptr) {
    const Transform& head = camera->transform();
    cast(Ray{head.position(), head.forward()}, gaze.hit);
  }
  retarget(gaze, gaze.enabled ? gaze.hit.target.get() : nullptr);
  if (gaze.enabled && gazeClick_ && gazeClick_()) {
    // Read from the state again, because the enter and exit listeners that retarget just ran may
    // have destroyed the target.
    if (PointerEvents* t = gaze.target.get()) t->onClick.invoke();
  }

  State& mouse = pointers_[1];
  mouse.hit = {};
  Input& input = world_.service<Input>();
  if (mouse.enabled) {
    const auto& pipeline = world_.service<RenderPipeline>();
    const auto width = static_cast<float>(pipeline.screenWidth());
    const auto height = static_cast<float>(pipeline.screenHeight());
    // A locked cursor stays in the middle of the screen.
    const Vector3 m = input.mousePosition();
    const Vector2 pixel = input.cursorLockState() == CursorLockMode::Locked
                              ? Vector2{width * 0.5f, height * 0.5f}
                              : Vector2{m.x, m.y};
    // A screen-space hit ends the search. Otherwise the pixel becomes a fraction of the screen for
    // the camera ray: x = 480 at a width of 1920 gives 0.25.
    if (!castScreen(pixel, mouse.hit) && camera != nullptr) {
      cast(camera->viewportPointToRay({pixel.x / width, pixel.y / height, 0.0f}), mouse.hit);
    }
  }
  retarget(mouse, mouse.enabled ? mouse.hit.target.get() : nullptr);
  if (mouse.enabled && input.getMouseButtonDown(0)) {
    if (PointerEvents* t = mouse.target.get()) t->onClick.invoke();
  }
}

void Pointer::cast(const Ray& ray, PointerHit& out) const {
  // Shrinks with each nearer hit, so later canvases and the physics ray cast have to beat the
  // nearest one so far. The comparisons are strict, so on a tie the earlier find stays, and a
  // graphic wins over a collider.
  float best = maxDistance_;
  UiGraphic* graphic = nullptr;
  Collider* collider = nullptr;
  Vector3 point;
  if (auto* ui = world_.findService<UiSystem>()) {
    for (const Canvas* canvas : ui->canvases()) {
      if (canvas->screenSpace() || canvas->hits().empty()) continue;
      if ((mask_ & layerBit(canvas->sceneObject().layer())) == 0) continue;
      const Transform& t = canvas->transform();
      const Matrix4x4 toLocal = t.worldToLocalMatrix();
      const Vector3 o = toLocal.multiplyPoint3x4(ray.origin);
      const Vector3 d = toLocal.multiplyVector(ray.direction);
      // Only the face a canvas shows (towards its -z) takes the pointer.
      if (!(d.z > 0.0f) || o.z > 0.0f) continue;
      // Follows the ray to the canvas plane at local z = 0: with o.z = -2 and d.z = 0.5 the factor
      // is 4.
      const Vector3 local = o + d * (-o.z / d.z);
      const Vector3 world = t.localToWorldMatrix().multiplyPoint3x4(local);
      // Measured in world space, since local lengths depend on each canvas's scale and could not
      // be compared with one another or with physics distances.
      const float distance = (world - ray.origin).magnitude();
      if (!(distance < best)) continue;
      const auto& hits = canvas->hits();
      // Walked backwards because the last graphic drawn is on top; the first match is the visible
      // one.
      for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (!it->rect.contains({local.x, local.y})) continue;
        graphic = it->graphic;
        point = world;
        best = distance;
        break;
      }
    }
  }
  if (auto* physics = world_.findService<Physics>()) {
    RaycastHit h;
    if (physics->raycast(ray, h, best, mask_) && h.distance < best) {
      collider = h.collider;
      // The collider is nearer, so the graphic is dropped and the result names only one of the
      // two.
      graphic = nullptr;
      point = h.point;
      best = h.distance;
    }
  }
  if (graphic == nullptr && collider == nullptr) return;
  out.hit = true;
  out.point = point;
  out.distance = best;
  out.graphic = graphic;
  out.collider = collider;
  out.target = handlerFor(graphic != nullptr ? graphic->sceneObject() : collider->sceneObject());
}

bool Pointer::castScreen(Vector2 pixel, PointerHit& out) const {
  auto* ui = world_.findService<UiSystem>();
  if (ui == nullptr) return false;
  const Canvas* top = nullptr;
  UiGraphic* graphic = nullptr;
  for (const Canvas* canvas : ui->canvases()) {
    if (!canvas->screenSpace() || canvas->hits().empty()) continue;
    if ((mask_ & layerBit(canvas->sceneObject().layer())) == 0) continue;
    // Skips a canvas that lies under the best one so far. Since top changes only when a graphic is
    // hit, an upper canvas with nothing at this pixel lets the pointer through to a lower one.
    if (top != nullptr && !drawnAbove(*canvas, *top)) continue;
    const auto& hits = canvas->hits();
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
      if (!it->rect.contains(pixel)) continue;
      top = canvas;
      graphic = it->graphic;
      break;
    }
  }
  if (graphic == nullptr) return false;
  out.hit = true;
  out.point = {pixel.x, pixel.y, 0.0f};
  out.distance = 0.0f;
  out.graphic = graphic;
  out.target = handlerFor(graphic->sceneObject());
  return true;
}

void Pointer::retarget(State& state, PointerEvents* next) {
  PointerEvents* current = state.target.get();
  // Staying on one target raises nothing, so enter and exit mark changes and do not repeat each
  // frame.
  if (current == next) return;
  const Ref<PointerEvents> entering(next);
  // Stored before the events go out, so a listener that asks for the pointer's target gets the new
  // one.
  state.target = entering;
  // Exit before enter; a listener of either may destroy the other.
  if (current != nullptr && current->hovers_ > 0 && --current->hovers_ == 0) {
    // Reached only when the last pointer leaves: with gaze and mouse both on the target, the first
    // departure takes the count from 2 to 1 and stays silent.
    current->onExit.invoke();
  }
  // The count rises even when another pointer is already there, from 1 to 2 without a second
  // enter, to balance the later departures.
  if (PointerEvents* n = entering.get(); n != nullptr && n->hovers_++ == 0) n->onEnter.invoke();
}

}  // namespace engine
