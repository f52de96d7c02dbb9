#include <gtest/gtest.h>

#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

// A unit quad in the xy plane, wound clockwise as seen from −z.
void makeQuad(Mesh& m) {
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  m.setTriangles({0, 1, 2, 0, 2, 3});
}

TEST(Mesh, EveryEditChangesTheVersion) {
  World world;
  Mesh& m = world.createAsset<Mesh>();
  std::uint64_t last = m.version();
  auto changed = [&] {
    const bool c = m.version() != last;
    last = m.version();
    return c;
  };
  makeQuad(m);
  EXPECT_TRUE(changed());
  m.setNormals(std::vector<Vector3>(4, Vector3::back()));
  EXPECT_TRUE(changed());
  m.setUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  EXPECT_TRUE(changed());
  m.setColors(std::vector<Color>(4, Color::red()));
  EXPECT_TRUE(changed());
  m.setIndexFormat(Mesh::IndexFormat::UInt32);
  EXPECT_TRUE(changed());
  m.recalculateBounds();
  EXPECT_TRUE(changed());
  m.clear();
  EXPECT_TRUE(changed());
  EXPECT_EQ(m.vertexCount(), 0);
  EXPECT_TRUE(m.triangles().empty());
  EXPECT_EQ(m.indexFormat(), Mesh::IndexFormat::UInt32);
}

TEST(Mesh, BoundsAndNormalsFollowTheGeometry) {
  World world;
  Mesh& m = world.createAsset<Mesh>();
  makeQuad(m);
  EXPECT_TRUE(near(m.bounds().center, {0.5f, 0.5f, 0}));
  EXPECT_TRUE(near(m.bounds().extents, {0.5f, 0.5f, 0}));
  m.recalculateNormals();
  ASSERT_EQ(m.normals().size(), 4u);
  for (const Vector3& n : m.normals()) EXPECT_TRUE(near(n, {0, 0, -1}));  // towards the viewer
}

TEST(Mesh, InvalidEditsAreRefusedWithAnError) {
  World world;
  LogCapture log(world.logger());
  Mesh& m = world.createAsset<Mesh>();
  makeQuad(m);
  const std::uint64_t version = m.version();
  struct Case {
    const char* name;
    void (*edit)(Mesh&);
  };
  const Case cases[] = {
      {"index count not a multiple of 3", [](Mesh& x) { x.setTriangles({0, 1}); }},
      {"index past the vertices", [](Mesh& x) { x.setTriangles({0, 1, 4}); }},
      {"normals of another length", [](Mesh& x) { x.setNormals({Vector3::up()}); }},
      {"too many vertices for 16-bit indices",
       [](Mesh& x) { x.setVertices(std::vector<Vector3>(Mesh::kMaxUInt16Vertices + 1)); }},
  };
  for (const Case& c : cases) {
    log.clear();
    c.edit(m);
    EXPECT_EQ(log.lines().size(), 1u) << c.name;
    EXPECT_EQ(m.version(), version) << c.name;
  }
  EXPECT_EQ(m.triangles().size(), 6u);
  EXPECT_EQ(m.vertexCount(), 4);

  m.setIndexFormat(Mesh::IndexFormat::UInt32);
  m.setVertices(std::vector<Vector3>(Mesh::kMaxUInt16Vertices + 1));
  EXPECT_EQ(m.vertexCount(), Mesh::kMaxUInt16Vertices + 1);
  log.clear();
  m.setIndexFormat(Mesh::IndexFormat::UInt16);
  EXPECT_EQ(m.indexFormat(), Mesh::IndexFormat::UInt32);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Mesh, ShrinkingTheVerticesDropsWhatNoLongerFits) {
  World world;
  Mesh& m = world.createAsset<Mesh>();
  makeQuad(m);
  m.setTriangles({0, 1, 2}, 1);
  m.setUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  EXPECT_TRUE(m.uv().empty());
  EXPECT_TRUE(m.triangles(0).empty());  // referenced vertex 3
  EXPECT_EQ(m.triangles(1).size(), 3u);
  EXPECT_TRUE(m.triangles(7).empty());
}

TEST(Mesh, CopiesCarryTheGeometry) {
  World world;
  Mesh& m = world.createAsset<Mesh>();
  m.setName("Quad");
  makeQuad(m);
  m.setTriangles({0, 1, 2}, 1);
  Mesh& copy = world.createAsset<Mesh>(m);
  EXPECT_EQ(copy.name(), "Quad");
  EXPECT_EQ(copy.vertices(), m.vertices());
  EXPECT_EQ(copy.subMeshCount(), 2);
  EXPECT_EQ(copy.triangles(1), m.triangles(1));
  EXPECT_EQ(copy.bounds(), m.bounds());

  // Baking a skinned renderer without bones copies its mesh.
  auto& skinned = world.createObject("Body").addComponent<SkinnedMeshRenderer>();
  skinned.setSharedMesh(m);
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
  world.destroyImmediate(filter);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace engine::test
