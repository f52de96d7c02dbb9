/*
 * Exercises the editing rules of a mesh: an accepted edit changes its version, while a refused one
 * logs a line and leaves version and data as they were. A quad helper supplies the starting
 * geometry, which the tests edit and read back. Vertices have to be set before the triangles that
 * index them, since indices are checked against the vertex count.
 */
#include "engine/geometry/mesh_geometry.h"

#include <gtest/gtest.h>

#include "engine/core/logger.h"
#include "engine/core/world.h"

namespace engine::test {
namespace {

::testing::AssertionResult near(const Vector3& actual, const Vector3& expected) {
  if (Vector3::distance(actual, expected) < 1e-4f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.toString() << " != " << expected.toString();
}

// A unit quad in the xy plane, wound clockwise as seen from −z.
void makeQuad(MeshGeometry& m) {
  // Both triangles share the diagonal from vertex 0 to vertex 2. For the first, the edges (0, 1,
  // 0) and (1, 1, 0) have the cross product (0, 0, −1), the normal expected below.
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  m.setTriangles({0, 1, 2, 0, 2, 3});
}

TEST(MeshGeometry, EveryEditChangesTheVersion) {
  World world;
  MeshGeometry& m = world.createAsset<MeshGeometry>();
  std::uint64_t last = m.version();
  // Moves the baseline on with each call, so an expectation covers just the edit made since the
  // previous one.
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
  m.setIndexFormat(MeshGeometry::IndexFormat::UInt32);
  EXPECT_TRUE(changed());
  m.recalculateBounds();
  EXPECT_TRUE(changed());
  m.clear();
  EXPECT_TRUE(changed());
  EXPECT_EQ(m.vertexCount(), 0);
  EXPECT_TRUE(m.triangles().empty());
  EXPECT_EQ(m.indexFormat(), MeshGeometry::IndexFormat::UInt32);
}

TEST(MeshGeometry, BoundsAndNormalsFollowTheGeometry) {
  World world;
  MeshGeometry& m = world.createAsset<MeshGeometry>();
  makeQuad(m);
  // The corners run from (0, 0, 0) to (1, 1, 0) and extents are half the size. Setting the
  // vertices is enough; no explicit recalculation is needed.
  EXPECT_TRUE(near(m.bounds().center, {0.5f, 0.5f, 0}));
  EXPECT_TRUE(near(m.bounds().extents, {0.5f, 0.5f, 0}));
  m.recalculateNormals();
  ASSERT_EQ(m.normals().size(), 4u);
  for (const Vector3& n : m.normals()) EXPECT_TRUE(near(n, {0, 0, -1}));  // towards the viewer
}

TEST(MeshGeometry, InvalidEditsAreRefusedWithAnError) {
  World world;
  LogCapture log(world.logger());
  MeshGeometry& m = world.createAsset<MeshGeometry>();
  makeQuad(m);
  const std::uint64_t version = m.version();
  struct Case {
    const char* name;
    void (*edit)(MeshGeometry&);
  };
  const Case cases[] = {
      {"index count not a multiple of 3",
       [](MeshGeometry& x) {
         x.setTriangles({0, 1});
       }},
      {"index past the vertices",
       [](MeshGeometry& x) {
         x.setTriangles({0, 1, 4});
       }},
      {"normals of another length", [](MeshGeometry& x) { x.setNormals({Vector3::up()}); }},
      {"too many vertices for 16-bit indices",
       [](MeshGeometry& x) {
         // One vertex over the 16-bit limit; the same count is accepted below once the format is
         // UInt32.
         x.setVertices(std::vector<Vector3>(MeshGeometry::kMaxUInt16Vertices + 1));
       }},
  };
  for (const Case& c : cases) {
    log.clear();
    c.edit(m);
    EXPECT_EQ(log.lines().size(), 1u) << c.name;
    EXPECT_EQ(m.version(), version) << c.name;
  }
  EXPECT_EQ(m.triangles().size(), 6u);
  EXPECT_EQ(m.vertexCount(), 4);

  m.setIndexFormat(MeshGeometry::IndexFormat::UInt32);
  m.setVertices(std::vector<Vector3>(MeshGeometry::kMaxUInt16Vertices + 1));
  EXPECT_EQ(m.vertexCount(), MeshGeometry::kMaxUInt16Vertices + 1);
  log.clear();
  m.setIndexFormat(MeshGeometry::IndexFormat::UInt16);
  EXPECT_EQ(m.indexFormat(), MeshGeometry::IndexFormat::UInt32);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(MeshGeometry, ShrinkingTheVerticesDropsWhatNoLongerFits) {
  World world;
  MeshGeometry& m = world.createAsset<MeshGeometry>();
  makeQuad(m);
  m.setTriangles({0, 1, 2}, 1);
  m.setUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // The four UVs no longer match three vertices and are dropped. Sub-mesh 0 is emptied whole,
  // although its triangle 0, 1, 2 would still fit; sub-mesh 1 uses only vertices 0 to 2 and
  // survives.
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  EXPECT_TRUE(m.uv().empty());
  EXPECT_TRUE(m.triangles(0).empty());  // referenced vertex 3
  EXPECT_EQ(m.triangles(1).size(), 3u);
  // A sub-mesh that was never set reads as an empty list.
  EXPECT_TRUE(m.triangles(7).empty());
}

TEST(MeshGeometry, CopiesCarryTheGeometry) {
  World world;
  MeshGeometry& m = world.createAsset<MeshGeometry>();
  m.setName("Quad");
  makeQuad(m);
  m.setTriangles({0, 1, 2}, 1);
  MeshGeometry& copy = world.createAsset<MeshGeometry>(m);
  EXPECT_EQ(copy.name(), "Quad");
  EXPECT_EQ(copy.vertices(), m.vertices());
  EXPECT_EQ(copy.subMeshCount(), 2);
  EXPECT_EQ(copy.triangles(1), m.triangles(1));
  EXPECT_EQ(copy.bounds(), m.bounds());
}

}  // namespace
}  // namespace engine::test
