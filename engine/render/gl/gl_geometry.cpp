/*
 * Turns lines and particles into world-space vertices that face the eye, appended to a vector the
 * caller owns. A line becomes one triangle strip with a pair of vertices per point, a particle two
 * separate triangles, so the two kinds of output need different draw modes. Both take local
 * positions through the object's matrix first, then build offsets from the direction to the eye.
 * Where a cross product would vanish, a substitute direction is used, so no zero vector is
 * normalised.
 */
#include "engine/render/gl/gl_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {

constexpr float kStretchLength = 2.0f;  // stretched particles are this many sizes long

GlVertex vertex(Vector3 p, Vector3 n, float u, float v, Color c) {
  return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}, {c.r, c.g, c.b, c.a}};
}

// Any unit vector perpendicular to v (v non-zero).
Vector3 perpendicular(Vector3 v) {
  // World up serves unless v is within about 26 degrees of vertical, where the cross product would
  // shrink towards zero; the right axis replaces it there.
  const Vector3 other = std::abs(v.y) < 0.9f * v.magnitude() ? Vector3::up() : Vector3::right();
  return Vector3::cross(v, other).normalized();
}

}  // namespace

// Nothing joins this strip to vertices already in the vector, so several lines in one vector must
// be drawn as separate ranges.
void appendLineStrip(const LineRenderer& line, Vector3 eye, std::vector<GlVertex>& out) {
  const auto& points = line.positions();
  const int n = static_cast<int>(points.size());
  if (n < 2) return;
  const bool loop = line.loop();
  const int count = loop ? n + 1 : n;
  const Matrix4x4& toWorld = line.transform().localToWorldMatrix();
  const bool local = !line.useWorldSpace();
  // A loop wraps its index both ways: with four points, -1 gives point 3 and 4 gives point 0. The
  // double modulo is needed because % keeps the sign of a negative index.
  const auto at = [&](int i) {
    const int j = loop ? ((i % n) + n) % n : std::clamp(i, 0, n - 1);
    const Vector3 p = points[static_cast<std::size_t>(j)];
    return local ? toWorld.multiplyPoint3x4(p) : p;
  };

  // The whole length is needed before the first vertex, as width, colour and u follow distance
  // rather than point number. For a loop it includes the closing segment.
  float total = 0.0f;
  for (int i = 1; i < count; ++i) total += Vector3::distance(at(i - 1), at(i));

  float travelled = 0.0f;
  for (int i = 0; i < count; ++i) {
    const Vector3 p = at(i);
    if (i > 0) travelled += Vector3::distance(at(i - 1), p);
    // When all points coincide there is no length to divide by, so the index sets t; count is at
    // least 2, so the divisor is never zero.
    const float t =
        total > 0.0f ? travelled / total : static_cast<float>(i) / static_cast<float>(count - 1);
    // Open ends use their one segment; inner points (and every point of a loop) both.
    const Vector3 prev = (!loop && i == 0) ? p : at(i - 1);
    const Vector3 next = (!loop && i == count - 1) ? p : at(i + 1);
    Vector3 tangent = next - prev;
    // In a path A, B, A the neighbours of B are equal and the tangent is zero, so the x axis
    // stands in.
    if (tangent.sqrMagnitude() < 1e-12f) tangent = Vector3::right();
    const Vector3 toEye = eye - p;
    // Being perpendicular to both the line and the view, this offset turns the ribbon's flat face
    // to the eye. It vanishes where the line points straight at the eye.
    Vector3 side = Vector3::cross(tangent, toEye);
    side = side.sqrMagnitude() > 1e-12f ? side.normalized() : perpendicular(tangent);
    const float halfWidth = 0.5f * mathf::lerp(line.startWidth(), line.endWidth(), t);
    const Color color = Color::lerp(line.startColor(), line.endColor(), t);
    const Vector3 normal = toEye.sqrMagnitude() > 1e-12f ? toEye.normalized() : Vector3::back();
    out.push_back(vertex(p - side * halfWidth, normal, t, 0.0f, color));
    out.push_back(vertex(p + side * halfWidth, normal, t, 1.0f, color));
  }
}

// The vectors ax and ay are the quad's half extents, starting as the camera's axes and replaced by
// some modes. A local system's matrix moves the centre but does not scale the particle's size.
void appendParticleQuads(const ParticleSystemRenderer& renderer, const ParticleSystem& system,
                         Vector3 eye, Vector3 right, Vector3 up, std::vector<GlVertex>& out) {
  const bool local = system.simulationSpace() == ParticleSystemSimulationSpace::Local;
  const Matrix4x4& toWorld = system.transform().localToWorldMatrix();
  const ParticleSystemRenderMode mode = renderer.renderMode();
  for (const Particle& particle : system.particles()) {
    const Vector3 c = local ? toWorld.multiplyPoint3x4(particle.position) : particle.position;
    const float h = 0.5f * particle.size;
    const Vector3 toEye = eye - c;
    Vector3 ax = right * h, ay = up * h;
    switch (mode) {
      case ParticleSystemRenderMode::HorizontalBillboard:
        ax = Vector3{h, 0.0f, 0.0f};
        ay = Vector3{0.0f, 0.0f, h};
        break;
      case ParticleSystemRenderMode::VerticalBillboard: {
        // The quad stands along world y and turns about it towards the eye. With the eye straight
        // above or below there is no horizontal direction, so the camera's axes stay.
        const Vector3 flat{toEye.x, 0.0f, toEye.z};
        if (flat.sqrMagnitude() > 1e-12f) {
          ax = Vector3::cross(flat, Vector3::up()).normalized() * h;
          ay = Vector3{0.0f, h, 0.0f};
        }
        break;
      }
      case ParticleSystemRenderMode::Stretch: {
        const Vector3 v = local ? toWorld.multiplyVector(particle.velocity) : particle.velocity;
        const Vector3 across = Vector3::cross(toEye, v);
        // A particle at rest, or one moving straight along the view line, has no visible direction
        // to stretch in and stays a plain billboard.
        if (across.sqrMagnitude() > 1e-12f) {
          ax = across.normalized() * h;
          ay = v.normalized() * (h * kStretchLength);
        }
        break;
      }
      case ParticleSystemRenderMode::Billboard:
      case ParticleSystemRenderMode::Mesh:
        break;
    }
    const Vector3 normal = toEye.sqrMagnitude() > 1e-12f ? toEye.normalized() : Vector3::back();
    const Color color = particle.color;
    const GlVertex corners[4] = {vertex(c - ax - ay, normal, 0.0f, 0.0f, color),
                                 vertex(c + ax - ay, normal, 1.0f, 0.0f, color),
                                 vertex(c + ax + ay, normal, 1.0f, 1.0f, color),
                                 vertex(c - ax + ay, normal, 0.0f, 1.0f, color)};
    for (int index : {0, 1, 2, 0, 2, 3}) out.push_back(corners[index]);
  }
}

}  // namespace engine
