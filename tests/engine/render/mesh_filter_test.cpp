/*
 * Checks that a filter's own mesh is made from the shared one on the first mesh() call, takes its
 * place in sharedMesh(), and is destroyed together with the filter.
 */
#include "engine/render/mesh_filter.h"

#include <gtest/gtest.h>

#include "render_test_support.h"

namespace engine::test {
namespace {

TEST(MeshFilter, MeshIsAnOwnedCopyMadeOnFirstAccess) {
  World world;
  Mesh& shared = cubeMesh(world);
  auto& filter = world.createObject("Box").addComponent<MeshFilter>();
  filter.setSharedMesh(shared);
  Mesh* own = filter.mesh();
  EXPECT_NE(own, &shared);
  EXPECT_EQ(filter.mesh(), own);
  EXPECT_EQ(filter.sharedMesh(), own);
  EXPECT_EQ(own->name(), "Cube (Instance)");
  own->clear();
  EXPECT_EQ(shared.vertexCount(), 8);
  Ref<Mesh> ref = own;
  world.destroyImmediate(filter);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace engine::test
