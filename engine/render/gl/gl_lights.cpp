// Forward lighting: the brightest lights reaching a renderer, and their uniforms for a draw.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/math/mathf.h"
#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// Spot edges every direction passes, for the lights that have no cone.
constexpr Vector2 kNoCone{-3.0f, -2.0f};

}  // namespace

// Works in two steps: an insertion sort keeps the highest-scoring lights in descending order, then
// their values are packed into out for setLightUniforms. Entries of out past count keep their old
// values. pass.maxLights must not exceed kGlMaxLights, the size of the local arrays.
void GlRenderBackend::State::chooseLights(const Renderer& renderer, const Pass& pass,
                                          LightSet& out) const {
  out.count = 0;
  if (pass.maxLights == 0) return;
  const int layer = renderer.sceneObject().layer();
  // A layer out of range gives an empty mask, so the culling test below rejects every light.
  const LayerMask bit = layer >= 0 && layer < Layers::kCount ? layerBit(layer) : 0;
  Bounds bounds;
  if (!renderer.worldBounds(bounds)) bounds = Bounds(renderer.transform().position(), {});

  // The brightest lights reaching the object; directional ones first.
  std::array<const Light*, kGlMaxLights> chosen{};
  std::array<float, kGlMaxLights> scores{};
  int count = 0;
  for (const Light* light : pass.lights) {
    if ((light->cullingMask() & bit) == 0 || light->intensity() <= 0.0f) continue;
    const float brightness = light->intensity() * light->color().grayscale();
    float score = 0.0f;
    if (light->type() == LightType::Directional) {
      // The large offset ranks a directional light above point and spot lights, whose score is at
      // most their own brightness.
      score = 1e6f + brightness;
    } else {
      const Vector3 at = light->transform().position();
      const float distanceSq = bounds.sqrDistance(at);
      if (distanceSq > light->range() * light->range()) continue;
      // A light of brightness 2 at distance 3 scores 2 / (1 + 9) = 0.2.
      score = brightness / (1.0f + distanceSq);
    }
    // With a full list the slot starts one past the end, and the last, weakest entry gives way
    // only to a strictly higher score, so ties keep the earlier light. With a limit of 4 and
    // scores 9, 7, 5, 3, a 6 drops the 3, shifts the 5 and lands at index 2.
    int slot = count < pass.maxLights ? count++ : pass.maxLights;
    if (slot == pass.maxLights) {
      if (score <= scores[static_cast<std::size_t>(slot - 1)]) continue;
      --slot;
    }
    while (slot > 0 && scores[static_cast<std::size_t>(slot - 1)] < score) {
      chosen[static_cast<std::size_t>(slot)] = chosen[static_cast<std::size_t>(slot - 1)];
      scores[static_cast<std::size_t>(slot)] = scores[static_cast<std::size_t>(slot - 1)];
      --slot;
    }
    chosen[static_cast<std::size_t>(slot)] = light;
    scores[static_cast<std::size_t>(slot)] = score;
  }

  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Light& light = *chosen[k];
    const Transform& t = light.transform();
    const Color c = light.color() * light.intensity();
    out.color[k] = {c.r, c.g, c.b, 1.0f};
    const Vector3 forward = t.forward();
    if (light.type() == LightType::Directional) {
      // A w of 0 marks a direction, here pointing back towards the light; the w of 1 below marks a
      // position.
      out.position[k] = {-forward.x, -forward.y, -forward.z, 0.0f};
      out.attenuation[k] = {0.0f, kNoCone.x, kNoCone.y, 0.0f};
      out.spot[k] = {0.0f, 0.0f, 0.0f, -1.0f};
    } else {
      const Vector3 p = t.position();
      out.position[k] = {p.x, p.y, p.z, 1.0f};
      // The floor keeps the inverse square finite for a range of 0.
      const float range = std::max(light.range(), 1e-4f);
      const bool spot = light.type() == LightType::Spot;
      // spotAngle is the full angle of the cone: 60 degrees gives cos 30 = 0.866, and an inner
      // edge of 0.866 * 0.75 + 0.25 = 0.9.
      const float cosHalf = spot ? std::cos(0.5f * light.spotAngle() * mathf::kDeg2Rad) : -1.0f;
      // The cone fades in over the outer quarter of its cosine.
      const Vector2 edges = spot ? Vector2{cosHalf, cosHalf * 0.75f + 0.25f} : kNoCone;
      out.attenuation[k] = {1.0f / (range * range), edges.x, edges.y, 0.0f};
      out.spot[k] = {forward.x, forward.y, forward.z, cosHalf};
    }
  }
  out.count = count;
}

void GlRenderBackend::State::setLightUniforms(const Draw& draw) const {
  const GlBuiltinUniforms& b = draw.program->builtins();
  const int count = draw.lights ? draw.lights->count : 0;
  // Set even when 0, since a program keeps its uniform values from the previous draw.
  glUniform1i(b.lightCount, count);
  if (b.directionalLightCount >= 0) {
    // A program may light the directional ones per vertex.
    glUniform1i(b.directionalLightCount, draw.lights ? draw.lights->directionalCount() : 0);
  }
  if (count > 0) {
    const LightSet& l = *draw.lights;
    const auto upload = [count](GLint location, const std::array<Vector4, kGlMaxLights>& v) {
      if (location >= 0) glUniform4fv(location, count, &v[0].x);
    };
    upload(b.lightPosition, l.position);
    upload(b.lightColor, l.color);
    upload(b.lightSpotDirection, l.spot);
    upload(b.lightAttenuation, l.attenuation);
  }
}

}  // namespace engine
