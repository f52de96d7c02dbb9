#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include "render_test_support.h"

namespace engine::test {
namespace {

TEST(Mesh, CopiesCarryTheGeometryButNotTheBackEndsCopy) {
  World world;
  Mesh& m = world.createAsset<Mesh>();
  m.setName("Quad");
  makeTwoPartQuad(m);
  m.setBackendResource(std::make_unique<BackendResource>());
  Mesh& copy = world.createAsset<Mesh>(m);
  EXPECT_EQ(copy.name(), "Quad");
  EXPECT_EQ(copy.vertices(), m.vertices());
  EXPECT_EQ(copy.triangles(1), m.triangles(1));
  EXPECT_EQ(copy.backendResource(), nullptr);
  EXPECT_NE(m.backendResource(), nullptr);
}

}  // namespace
}  // namespace engine::test
