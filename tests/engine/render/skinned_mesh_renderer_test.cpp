#include "engine/render/skinned_mesh_renderer.h"

#include <gtest/gtest.h>

#include "engine/render/mesh.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

TEST(SkinnedMeshRenderer, BakingWithoutBonesCopiesTheMesh) {
  World world;
  Mesh& m = world.createAsset<Mesh>();
  makeTwoPartQuad(m);
  auto& skinned = world.createObject("Body").addComponent<SkinnedMeshRenderer>();
  skinned.setSharedMesh(m);
  Mesh baked;
  skinned.bakeMesh(baked);
  EXPECT_EQ(baked.vertices(), m.vertices());
  EXPECT_EQ(baked.triangles(1), m.triangles(1));
}

}  // namespace
}  // namespace engine::test
