/*
 * Each frame runs one of two behaviours picked by `scenario`. The first turns every hand's
 * distance from the eye into material settings and sums them for the volume; the second uses the
 * first two hands alone.
 */
#include "exercises/orvessa.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/format.h"
#include "engine/render/material.h"
#include "engine/render/skinned_mesh_renderer.h"

void ORVESSA::update() {
  if (scenario == 0) {
    brighten();
  } else if (scenario == 1) {
    placeSphere();
  }
}

void ORVESSA::brighten() {
  const engine::Vector3 e = eye->position();
  float sum = 0;
  for (const auto& ref : smrs) {
    engine::SkinnedMeshRenderer& r = *ref;
    const float a = brightness((r.transform().position() - e).magnitude());
    engine::Material& m = *r.material();
    m.setFloat("_Opacity", a);
    m.setFloat("_OutlineOpacity", a);
    m.setColor("_ColorTop", {a, a, a, 1});
    m.setColor("_ColorBottom", {a / 1.2f, a / 1.2f, a / 1.2f, 1});
    m.setColor("_OutlineColor", {a, a, a, 1});
    sum += a;
  }
  world().logger().info(engine::toString(sum));
  // Two hands at 0.4 m give 0.5 each, so the volume is 1 / 2 + 0.05 = 0.55.
  AS->setVolume(sum / static_cast<float>(smrs.size()) + 0.05f);
}

void ORVESSA::placeSphere() {
  const engine::Vector3 p0 = smrs[0]->transform().position();
  const engine::Vector3 p1 = smrs[1]->transform().position();
  Sphere->setPosition((p0 + p1) / 2);
  // Hands 0.3 m apart with a coefficient of 2 give a uniform scale of 0.6.
  Sphere->setLocalScale(engine::Vector3::one() * (p0 - p1).magnitude() * coefficient);
}
