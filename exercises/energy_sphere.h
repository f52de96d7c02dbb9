// The energy-sphere exercise: the palms face each other; at a comfortable distance a sphere is
// made between them, and each squeeze past a close distance while touching the sphere makes it a
// step larger and brighter (the `multiplier` of the energy orb its template carries). A phase
// machine driven by the palm-to-palm distance decides what happens; a panel shows the phase, the
// step, the brightness and the distance, and a sound follows the squeezing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/math/vector.h"

namespace engine {
class AudioSource;
class Collider;
class Slider;
class UiImage;
class UiText;
}  // namespace engine

class EnergySphere : public engine::Component {
 public:
  enum class phase : std::int32_t {
    empty = 0,
    coherent = 1,
    compress = 2,
    finishcompress = 3,
    drag = 4,
    overcompress = 5,
  };

  engine::Ref<engine::Collider> left;
  engine::Ref<engine::Collider> right;
  engine::Ref<engine::Collider> sphere;  // of the sphere made last, kept after its release
  engine::Ref<engine::SceneObject> SpherePrefab;
  engine::Ref<engine::SceneObject> CurrentSphere;
  float far = 0;
  float middle = 0;
  float close = 0;
  engine::LayerMask mask = 0;
  phase _phase = phase::empty;
  float highlight = 0;
  int steps = 10;
  int step = 0;
  float d = 100000000;
  engine::Ref<engine::UiText> info;
  engine::Ref<engine::Slider> dist;
  engine::Ref<engine::UiImage> _far;
  engine::Ref<engine::UiImage> _middle;
  engine::Ref<engine::AudioSource> AS;
  float ASvolume = 0;
  float sphereStrength = 0;
  float previousDist = 0;

  // Distance from the palm `cast` along its normal (up axis) to `reciever`, found on the layer
  // named after reciever's object; +infinity when the ray misses (but the straight distance for
  // the sphere). Draws the palm's ray on its line renderer.
  float Connected(engine::Collider& cast, engine::Collider& reciever);
  // Both palms reach the sphere.
  bool SphereConnect();
  // A new sphere from the template, between the palms, on the layer "sphere".
  void CreateSphere();

  static const char* phaseName(phase p);
  // The panel's four lines.
  static std::string panelText(phase p, int step, float highlight, float d);

 protected:
  void update() override;

 private:
  engine::Vector3 palmsMidpoint() const;
  void stepPhase();
  void brighten();
  void showPanel();
};

// Marks the sphere's visual; it has no fields and no behaviour.
class EnergySphereVizualizer : public engine::Component {};
