// Pulls the live particles of a particle system to this object, late in each frame. A particle's
// pull grows from nothing to all the way as its age (the part of its lifetime it has lived) goes
// from ActivationTreshold to 1, as the square of the remapped age; until then it holds still.
// The particle buffer is made once, when the component is created.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/particle_system.h"

class ParticleAttractorBhv : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> AffectedParticles;
  float ActivationTreshold = 1;  // 0 … 1

  // Takes the particle system's settings: its maximum count and simulation space.
  void Setup();

  int activeParticles() const { return m_iNumActiveParticles; }
  const engine::Vector3& particlesTarget() const { return m_vParticlesTarget; }
  // The pull, 0 … 1, of a particle of that age (0 … 1).
  float attraction(float age) const;

 protected:
  void awake() override;
  void lateUpdate() override;

 private:
  engine::Ref<engine::Transform> m_rTransform;
  std::vector<engine::Particle> m_rParticlesArray;
  bool m_bWorldPosition = false;
  float m_fCursorMultiplier = 1;
  int m_iNumActiveParticles = 0;
  engine::Vector3 m_vParticlesTarget;
  float m_fCursor = 0;  // the last particle's remapped age
};
