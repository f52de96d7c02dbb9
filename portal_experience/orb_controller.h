// The energy orb: particles, two mesh materials and (through its writers) a sound whose
// strength follows `multiplier`.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/components_in_children.h"
#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/math/vector.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
}  // namespace engine

class orbController : public engine::Component {
 public:
  // The three name lists must be filled before start(), which looks each name up on the
  // VisualEffect.
  std::vector<std::string> FNames;
  std::vector<std::string> V2Names;
  std::vector<std::string> GNames;
  // Values as they were at start(), keyed by property name; a repeated name keeps its first entry.
  std::map<std::string, float> F;
  std::map<std::string, engine::Vector2> V2;
  std::map<std::string, engine::Gradient> G;
  engine::Ref<engine::MeshRenderer> MR;
  engine::Ref<engine::MeshRenderer> MR2;
  // Particles reach the full targetColor at 1.
  float multiplier = 0;
  // While true, update() lowers multiplier by 0.01 per frame.
  bool ChillOut = false;
  // A one-time placement request that update() consumes and clears.
  engine::Ref<engine::Transform> parent;
  engine::Color targetColor{0, 0, 1, 1};

 protected:
  void start() override;
  void update() override;

 private:
  engine::ComponentsInChildren<engine::ParticleSystem> systems_;
};
