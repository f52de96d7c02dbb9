/*
 * Each late update copies the live particles into a buffer, moves them toward this object and
 * writes them back. The buffer size, the simulation space and the age multiplier come from Setup,
 * so a change of system, maximum count or threshold needs another call to it.
 */
#include "exercises/demo/particle_attractor_bhv.h"

#include <algorithm>

#include "engine/math/mathf.h"

void ParticleAttractorBhv::awake() {
  m_rTransform = transform();
  Setup();
}

void ParticleAttractorBhv::Setup() {
  const engine::ParticleSystem* system = AffectedParticles.get();
  if (system == nullptr) return;
  m_rParticlesArray.resize(static_cast<std::size_t>(std::max(system->maxParticles(), 0)));
  m_bWorldPosition = system->simulationSpace() == engine::ParticleSystemSimulationSpace::World;
  // Infinite at the default threshold of 1: the pull then starts only at the end of a life.
  m_fCursorMultiplier =
      ActivationTreshold == 1 ? engine::mathf::kInfinity : 1.0f / (1.0f - ActivationTreshold);
}

float ParticleAttractorBhv::attraction(float age) const {
  // Returning here also keeps 0 × infinity, which is not a number, out of the product when the
  // threshold is 1.
  if (!(age > ActivationTreshold)) return 0;
  const float c = (age - ActivationTreshold) * m_fCursorMultiplier;
  // At a threshold of 0.5 the multiplier is 2, so age 0.75 gives c = 0.5 and a pull of 0.25.
  return std::min(c * c, 1.0f);
}

void ParticleAttractorBhv::lateUpdate() {
  engine::ParticleSystem* system = AffectedParticles.get();
  const engine::Transform* own = m_rTransform.get();
  if (system == nullptr || own == nullptr) return;
  m_iNumActiveParticles = system->getParticles(m_rParticlesArray);
  m_vParticlesTarget = own->position();
  // A local-space system keeps its particles in its own frame, turned and scaled with it.
  if (!m_bWorldPosition)
    m_vParticlesTarget = system->transform().inverseTransformPoint(m_vParticlesTarget);
  for (int i = 0; i < m_iNumActiveParticles; ++i) {
    engine::Particle& p = m_rParticlesArray[static_cast<std::size_t>(i)];
    // A particle without a lifetime counts as fully aged, which avoids dividing by zero.
    const float age = p.startLifetime > 0
                          ? engine::mathf::clamp01(1.0f - p.remainingLifetime / p.startLifetime)
                          : 1.0f;
    m_fCursor = age > ActivationTreshold ? (age - ActivationTreshold) * m_fCursorMultiplier : 0.0f;
    p.velocity = engine::Vector3::zero();
    // The blend starts from the particle's current position, so the pull compounds from frame to
    // frame.
    p.position = engine::Vector3::lerp(p.position, m_vParticlesTarget, attraction(age));
  }
  system->setParticles(m_rParticlesArray, m_iNumActiveParticles);
}
