/*
 * Caches the listed visual effect properties once at start, then each frame turns multiplier into
 * particle colour, mesh opacity and mesh colour.
 */
#include "portal_experience/orb_controller.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/visual_effect.h"

void orbController::start() {
  auto* effect = getComponent<engine::VisualEffect>();
  if (effect == nullptr) return;
  for (const auto& name : FNames) F.emplace(name, effect->getFloat(name));
  for (const auto& name : V2Names) V2.emplace(name, effect->getVector2(name));
  for (const auto& name : GNames) G.emplace(name, effect->getGradient(name));
}

void orbController::update() {
  const float m = multiplier;
  const float k = engine::mathf::clamp01(m);
  for (engine::ParticleSystem* ps : systems_.of(sceneObject())) ps->setStartColor(targetColor * k);

  MR->material()->setFloat("_Opacity", m * 0.25f);
  const float c = engine::mathf::clamp01(m * 0.5f);
  // A multiplier of 1 gives blue 0.5 and alpha 0.025; from 2 upwards both stay at their maximum.
  MR2->material()->setColor({0, 0, c, 0.05f * c});

  if (ChillOut) multiplier -= 0.01f;
  // Runs once per assignment: the orb takes the target's x and z at half its height, then the
  // reference is cleared.
  if (engine::Transform* p = parent.get()) {
    const engine::Vector3 at = p->position();
    transform().setPosition({at.x, at.y * 0.5f, at.z});
    parent.reset();
  }
}
