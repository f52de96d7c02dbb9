// Scene helpers and tolerant comparisons shared by the render tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/math/format.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"

namespace engine::test {

// Gives the render tests comparisons that explain their own failures and a quick way to put a mesh
// object in a World. Both near overloads return a gtest AssertionResult, so EXPECT_TRUE on one
// prints the values that differ. cubeMesh makes the mesh asset and meshObject hangs it on a new
// object; both build in the World the caller passes.
inline constexpr float kFrame = 1.0f / 72.0f;

inline ::testing::AssertionResult near(const Vector3& actual, const Vector3& expected,
                                       float tolerance = 1e-4f) {
  // Strictly less, so a NaN distance fails as well.
  if (Vector3::distance(actual, expected) < tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.toString() << " != " << expected.toString();
}

inline ::testing::AssertionResult near(const Matrix4x4& actual, const Matrix4x4& expected,
                                       float tolerance = 1e-4f) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (std::fabs(actual(r, c) - expected(r, c)) > tolerance) {
        return ::testing::AssertionFailure()
               << "element (" << r << ", " << c << ") is " << toString(actual(r, c))
               << ", expected " << toString(expected(r, c));
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A unit cube mesh centred on the origin.
inline Mesh& cubeMesh(World& world) {
  Mesh& m = world.createAsset<Mesh>();
  m.setName("Cube");
  std::vector<Vector3> v;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick the sign of x, y and z: i = 5 gives (0.5, -0.5, 0.5).
    v.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
  }
  m.setVertices(std::move(v));
  // Corners 0 to 3 have z = -0.5, so both triangles lie on that face.
  m.setTriangles({0, 2, 3, 0, 3, 1});
  return m;
}

// An object drawing the mesh at position on layer.
inline MeshRenderer& meshObject(World& world, Mesh& mesh, const std::string& name, Vector3 position,
                                int layer = 0) {
  // No material is set here; a test that needs one sets it on the returned renderer.
  SceneObject& o = world.createObject(name);
  o.setLayer(layer);
  o.transform().setPosition(position);
  o.addComponent<MeshFilter>().setSharedMesh(mesh);
  return o.addComponent<MeshRenderer>();
}

}  // namespace engine::test
