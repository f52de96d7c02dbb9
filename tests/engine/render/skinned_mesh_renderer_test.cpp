#include "engine/render/skinned_mesh_renderer.h"

#include <gtest/gtest.h>

#include "engine/render/mesh.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

// A unit quad in the xy plane with a second submesh.
// A unit quad in the xy plane with a second submesh.
void makeQuad(Mesh& m) {
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  m.setTriangles({0, 1, 2, 0, 2, 3});
  m.setTriangles({0, 1, 2}, 1);
}

TEST(SkinnedMeshRenderer, BakingWithoutBonesCopiesTheMesh) {
  World world;
  Mesh& m = world.createAsset<Mesh>();
  makeQuad(m);
  auto& skinned = world.createObject("Body").addComponent<SkinnedMeshRenderer>();
  skinned.setSharedMesh(m);
  Mesh baked;
  skinned.bakeMesh(baked);
  EXPECT_EQ(baked.vertices(), m.vertices());
  EXPECT_EQ(baked.triangles(1), m.triangles(1));
}

}  // namespace
}  // namespace engine::test
