/*
 * Checks what a copied mesh keeps, what baking a skinned mesh without bones gives, and who owns
 * the mesh a filter hands out. The quad helper fills submesh 1 as well as submesh 0, so the
 * comparisons show that copies reach beyond the first submesh.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include "engine/render/mesh_filter.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

// A unit quad in the xy plane with a second submesh.
void makeQuad(Mesh& m) {
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  m.setTriangles({0, 1, 2, 0, 2, 3});
  m.setTriangles({0, 1, 2}, 1);
}

TEST(Mesh, CopiesCarryTheGeometryButNotTheBackEndsCopy) {
  World world;
  Mesh& m = world.createAsset<Mesh>();
  m.setName("Quad");
  makeQuad(m);
  // The source needs a resource of its own first; otherwise the null check on the copy would prove
  // nothing.
  m.setBackendResource(std::make_unique<BackendResource>());
  Mesh& copy = world.createAsset<Mesh>(m);
  EXPECT_EQ(copy.name(), "Quad");
  EXPECT_EQ(copy.vertices(), m.vertices());
  EXPECT_EQ(copy.triangles(1), m.triangles(1));
  EXPECT_EQ(copy.backendResource(), nullptr);
  EXPECT_NE(m.backendResource(), nullptr);
}

TEST(SkinnedMeshRenderer, BakingWithoutBonesCopiesTheMesh) {
  World world;
  Mesh& m = world.createAsset<Mesh>();
  makeQuad(m);
  auto& skinned = world.createObject("Body").addComponent<SkinnedMeshRenderer>();
  skinned.setSharedMesh(m);
  // A plain local mesh, not a world asset: the caller supplies the target and bakeMesh fills it.
  Mesh baked;
  skinned.bakeMesh(baked);
  EXPECT_EQ(baked.vertices(), m.vertices());
  EXPECT_EQ(baked.triangles(1), m.triangles(1));
}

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
  // Destroying the filter also destroys the instance it made, which is why the reference then
  // tests false.
  world.destroyImmediate(filter);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace engine::test
