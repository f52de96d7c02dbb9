// The beam on a laser template: each frame it casts a ray forward, draws the line to the hit,
// places the hit effect there and, while it hits an object tagged "Ceiling", pumps the energy
// volume (or drains it once the portal is ready to close).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {
class LineRenderer;
class ParticleSystem;
}  // namespace engine

class Tarsel_Laser : public engine::Component {
 public:
  int damageOverTime = 30;
  engine::Ref<engine::SceneObject> HitEffect;
  float HitOffset = 0;
  bool useLaserRotation = false;
  float MaxLength = 0;
  float MainTextureLength = 1;
  float NoiseTextureLength = 1;
  bool ChakraLaser = false;

  // Freezes the beam before its object is destroyed.
  void DisablePrepare();

  bool frozen() const { return UpdateSaver; }
  const engine::Vector4& textureLengths() const { return Length; }

 protected:
  void start() override;
  void update() override;

 private:
  void logHit(const engine::SceneObject& hit);

  engine::Ref<engine::LineRenderer> Laser;
  engine::Vector4 Length{1, 1, 1, 1};
  bool LaserSaver = false;
  bool UpdateSaver = false;
  std::vector<engine::Ref<engine::ParticleSystem>> Effects;
  std::vector<engine::Ref<engine::ParticleSystem>> Hit;
};

// The particle beam of the laser effect package: the launcher only asks it to stop.
class Tarsel_Laser2 : public engine::Component {
 public:
  void DisablePrepare();
};
