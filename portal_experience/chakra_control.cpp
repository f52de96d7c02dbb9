/*
 * Each frame writes the clamped alpha to all four colour channels of the child particle renderers'
 * materials.
 */
#include "portal_experience/chakra_control.h"

#include "engine/math/mathf.h"
#include "engine/render/particle_system.h"

void ChakraControl::update() {
  const float a = engine::mathf::clamp(alpha, 0.0f, 1.0f);
  for (engine::ParticleSystemRenderer* r : renderers_.of(sceneObject())) {
    r->material()->setColor({a, a, a, a});
  }
}
