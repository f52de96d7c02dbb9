// The hand-distance exercise. Scenario 0: every listed hand mesh brightens as it comes closer to
// the eye anchor and a sound grows louder with the mean brightness. Scenario 1: a sphere sits
// between the first two hands and grows with their distance. Other scenarios do nothing.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {
class AudioSource;
class SkinnedMeshRenderer;
}  // namespace engine

class ORVESSA : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> smrs;
  engine::Ref<engine::AudioSource> AS;
  engine::Ref<engine::Transform> eye;
  int scenario = 0;
  float coefficient = 0;
  engine::Ref<engine::Transform> Sphere;

  // Brightness of a hand `distance` metres from the eye anchor: 1 at the eye, 0 at 0.8 m,
  // negative beyond.
  static float brightness(float distance) { return 1 - 1.25f * distance; }

 protected:
  void update() override;

 private:
  void brighten();
  void placeSphere();
};
