// Scene helpers shared by the render tests, and the shared frame rate and tolerant checks.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/math_matchers.h"

namespace engine::test {

using test_support::kFrame;
using test_support::near;

// A unit cube mesh centred on the origin.
inline Mesh& cubeMesh(World& world) {
  Mesh& m = world.createAsset<Mesh>();
  m.setName("Cube");
  std::vector<Vector3> v;
  for (int i = 0; i < 8; ++i) {
    v.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
  }
  m.setVertices(std::move(v));
  m.setTriangles({0, 2, 3, 0, 3, 1});
  return m;
}

// A unit quad in the xy plane with a second submesh.
inline void makeTwoPartQuad(Mesh& m) {
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  m.setTriangles({0, 1, 2, 0, 2, 3});
  m.setTriangles({0, 1, 2}, 1);
}

// An object drawing the mesh at position on layer.
inline MeshRenderer& meshObject(World& world, Mesh& mesh, const std::string& name, Vector3 position,
                                int layer = 0) {
  SceneObject& o = world.createObject(name);
  o.setLayer(layer);
  o.transform().setPosition(position);
  o.addComponent<MeshFilter>().setSharedMesh(mesh);
  return o.addComponent<MeshRenderer>();
}

}  // namespace engine::test
