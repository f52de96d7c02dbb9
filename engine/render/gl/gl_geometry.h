// Private to the GL back end: camera-facing geometry built on the CPU each pass for line
// renderers (a strip of quads along the points) and particles (one quad each).
#pragma once

#include <vector>

#include "engine/math/vector.h"
#include "engine/render/gl/gl_resources.h"

namespace engine {

class LineRenderer;
class ParticleSystem;
class ParticleSystemRenderer;

// Two vertices per point (a triangle strip), facing `eye`; u runs 0..1 along the line, v across.
// Appends nothing for fewer than two points.
void appendLineStrip(const LineRenderer& line, Vector3 eye, std::vector<GlVertex>& out);

// How particles fade over their life: in over the first `in` and out over the last `out` of it
// (parts of the life, 0 for none). The fade multiplies the vertex colour's alpha.
struct ParticleFade {
  float in = 0.0f;
  float out = 0.0f;
};

// Six vertices (two triangles) per particle, in world space. `right` and `up` are the camera's
// axes; render modes other than the billboards fall back to a camera-facing quad.
void appendParticleQuads(const ParticleSystemRenderer& renderer, const ParticleSystem& system,
                         Vector3 eye, Vector3 right, Vector3 up, ParticleFade fade,
                         std::vector<GlVertex>& out);

// The soft round sprite particles show when their material sets no "_MainTex": white, its alpha
// falling from 1 at the centre to 0 at the rim of the inscribed circle. Linear, clamped.
GLuint createGlParticleSprite();

}  // namespace engine
