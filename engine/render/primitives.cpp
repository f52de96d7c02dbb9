/*
 * Builds each shape into a new mesh asset of the given world and returns it by reference.
 * Vertices, normals and UVs are parallel arrays, and the triangle list indexes all three. Quad and
 * cube faces share one corner order (bottom left, bottom right, top left, top right) and one index
 * pattern, while the sphere is a grid of rows and columns.
 */
#include "engine/render/primitives.h"

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/mesh.h"

namespace engine {

Mesh& createQuadMesh(World& world, float width, float height) {
  Mesh& mesh = world.createAsset<Mesh>();
  mesh.setName("Quad");
  const float w = width * 0.5f;
  const float h = height * 0.5f;
  mesh.setVertices({{-w, -h, 0}, {w, -h, 0}, {-w, h, 0}, {w, h, 0}});
  mesh.setNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  mesh.setUV({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  // Seen from −z, corner 0 is bottom left and 3 top right, so both triangles run clockwise and
  // share that diagonal.
  mesh.setTriangles({0, 3, 1, 3, 0, 2});
  return mesh;
}

Mesh& createCubeMesh(World& world, float size) {
  Mesh& mesh = world.createAsset<Mesh>();
  mesh.setName("Cube");
  const float s = size * 0.5f;
  // One face per outward normal, each with its own four corners so normals stay flat.
  struct Face {
    Vector3 normal, up, right;
  };
  // In each row up × right equals the normal, as in (0,1,0) × (1,0,0) = (0,0,−1); otherwise the
  // face would wind inwards.
  const Face faces[] = {
      {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},  {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
  };
  std::vector<Vector3> vertices, normals;
  std::vector<Vector2> uv;
  std::vector<std::uint32_t> triangles;
  for (const Face& f : faces) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    const Vector3 c = f.normal * s;
    vertices.push_back(c - f.right * s - f.up * s);
    vertices.push_back(c + f.right * s - f.up * s);
    vertices.push_back(c - f.right * s + f.up * s);
    vertices.push_back(c + f.right * s + f.up * s);
    for (int i = 0; i < 4; ++i) normals.push_back(f.normal);
    uv.insert(uv.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    triangles.insert(triangles.end(), {base, base + 3, base + 1, base + 3, base, base + 2});
  }
  mesh.setVertices(std::move(vertices));
  mesh.setNormals(std::move(normals));
  mesh.setUV(std::move(uv));
  mesh.setTriangles(std::move(triangles));
  return mesh;
}

// Rows run from the bottom pole (v = 0) to the top. Both counts are divisors, so each must be at
// least 1.
Mesh& createSphereMesh(World& world, float radius, int segments, int rings) {
  Mesh& mesh = world.createAsset<Mesh>();
  mesh.setName("Sphere");
  std::vector<Vector3> vertices, normals;
  std::vector<Vector2> uv;
  std::vector<std::uint32_t> triangles;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float phi = v * kPi;
    // The inclusive bound repeats the first column at u = 1, so the texture does not run backwards
    // across the last segment. The defaults give 17 × 25 = 425 vertices.
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float theta = u * 2.0f * kPi;
      const Vector3 n{std::sin(phi) * std::cos(theta), -std::cos(phi),
                      std::sin(phi) * std::sin(theta)};
      vertices.push_back(n * radius);
      normals.push_back(n);
      uv.push_back({u, v});
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a =
          static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(s);
      const std::uint32_t b = a + stride;
      // b lies one row above a: with 24 segments the first cell is 0, 25, 1 and 1, 25, 26.
      triangles.insert(triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
  mesh.setVertices(std::move(vertices));
  mesh.setNormals(std::move(normals));
  mesh.setUV(std::move(uv));
  mesh.setTriangles(std::move(triangles));
  return mesh;
}

}  // namespace engine
