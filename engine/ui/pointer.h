// The pointers of a world and the events they raise. The gaze is a ray from the main camera
// (the head) along its forward; in window mode the mouse is a ray from the main camera through
// the mouse position (the screen's centre while the cursor is locked), which also reaches
// screen-space canvases first. Each frame each enabled pointer finds what its ray meets first:
// a graphic of a world-space canvas (facing the ray) or a collider (the physics ray cast), the
// nearer one winning. The events go to the nearest object from the one hit upwards that carries
// PointerEvents; when that target changes, the old one gets exit before the new one gets enter,
// then a click (mouse button 0 going down; for the gaze, a configurable input) goes to the
// current target.
//
// It runs in the input step (order -10): after the input latch and the headset runtime have
// moved the head to this frame's pose (orders -100 to -40), and before the first-frame and
// per-frame callbacks, so those see this frame's enter, exit and click. Nothing here allocates
// per frame.
#pragma once

#include <functional>

#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/ray.h"
#include "engine/math/vector.h"

namespace engine {

class Collider;
class PointerEvents;
class UiGraphic;

enum class PointerSource { Gaze = 0, Mouse = 1 };

// What a pointer's ray met first this frame.
struct PointerHit {
  bool hit = false;
  Vector3 point;
  float distance = 0.0f;
  Ref<Collider> collider;     // a collider was met
  Ref<UiGraphic> graphic;     // or a UI graphic
  Ref<PointerEvents> target;  // where its events went (none: nothing there takes them)
};

class Pointer final : public System {
 public:
  static constexpr int kOrder = -10;

  explicit Pointer(World& world);

  int order() const override { return kOrder; }
  void sampleInput() override;

  bool gazeEnabled() const { return pointers_[0].enabled; }
  void setGazeEnabled(bool on) { pointers_[0].enabled = on; }
  // Window mode: the mouse points too. Off by default.
  bool mouseEnabled() const { return pointers_[1].enabled; }
  void setMouseEnabled(bool on) { pointers_[1].enabled = on; }
  // Sampled each frame: true clicks the gaze's target (a headset button, a key). None by default.
  void setGazeClick(std::function<bool()> pressed) { gazeClick_ = std::move(pressed); }

  // Layers the rays can hit (UI canvases and colliders alike); all but "Ignore Raycast" by
  // default.
  LayerMask mask() const { return mask_; }
  void setMask(LayerMask mask) { mask_ = mask; }
  float maxDistance() const { return maxDistance_; }
  void setMaxDistance(float d) { maxDistance_ = d; }

  // After this frame's pass.
  const PointerHit& hit(PointerSource source) const;
  PointerEvents* target(PointerSource source) const;

 private:
  struct State {
    bool enabled = false;
    PointerHit hit;
    Ref<PointerEvents> target;  // entered, not yet left
  };

  void cast(const Ray& ray, PointerHit& out) const;
  bool castScreen(Vector2 pixel, PointerHit& out) const;
  void retarget(State& state, PointerEvents* next);

  World& world_;
  State pointers_[2];
  std::function<bool()> gazeClick_;
  LayerMask mask_ = kDefaultRaycastLayers;
  float maxDistance_ = mathf::kInfinity;
};

}  // namespace engine
