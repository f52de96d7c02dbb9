// The ray example: segments drawn deepest first, carried through portal pairs up to the pass
// limit, a single metre when nothing is hit, nothing at all with no passes, and the colour of a
// portal it hits.
#include "portal/examples/ray_casting_example.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/line_renderer.h"
#include "examples_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

class RayExample : public ExampleScene {
 protected:
  RayExample() {
    SceneObject& pointer = world.createObject("Pointer");
    pointer.transform().setPositionAndRotation({2, 0, 0}, Quaternion::euler(0, -90, 0));  // −x
    SceneObject& line = world.createObject("Line", &pointer.transform());
    auto& template_ = line.addComponent<engine::LineRenderer>();
    ray = &pointer.addComponent<RayCastingExample>();
    ray->ForwardGO = pointer.transform();
    ray->LineRendererPrefab = template_;
    ray->setEnabled(false);
    ray->setEnabled(true);  // takes the template as its first line
  }

  // The drawn segments, by the line list's order.
  std::vector<std::pair<Vector3, Vector3>> segments() const {
    std::vector<std::pair<Vector3, Vector3>> out;
    for (const auto& line : ray->LineRenderInstances) {
      if (line && line->sceneObject().activeSelf() && line->positionCount() == 2)
        out.emplace_back(line->getPosition(0), line->getPosition(1));
    }
    return out;
  }

  RayCastingExample* ray = nullptr;
};

TEST_F(RayExample, AMissDrawsOneMetreAlongTheRay) {
  frame();
  const auto drawn = segments();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_TRUE(near(drawn[0].first, {2, 0, 0}));
  EXPECT_TRUE(near(drawn[0].second, {1, 0, 0}));
  EXPECT_EQ(ray->LineRenderInstances.size(), 1u);
}

TEST_F(RayExample, NoPassesDrawNothing) {
  ray->maxRecursions = 0;
  frame();
  EXPECT_TRUE(segments().empty());
  EXPECT_FALSE(ray->LineRendererPrefab->sceneObject().activeSelf());
}

TEST_F(RayExample, AHitEndsTheSegmentThere) {
  wall("Wall", {-1.1f, 0, 0}, {0.2f, 4, 4});
  frame();
  const auto drawn = segments();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_TRUE(near(drawn[0].second, {-1, 0, 0}, 1e-3f));
}

TEST_F(RayExample, ThroughAPairTheRayGoesOnFromThePartnerAndTintsTheEntry) {
  // A faces +x at the origin, B faces +z at (10, 0, 5); each has a thin collider on its object.
  TransportPortal a =
      makeTransportPortal(world, "A", {{0, 0, 0}, kFaceWest, Vector3::one(), false});
  TransportPortal b =
      makeTransportPortal(world, "B", {{10, 0, 5}, kFaceNorth, Vector3::one(), false});
  pair(a, b);
  for (const TransportPortal& p : {a, b}) {
    auto& box = p.portal->sceneObject().addComponent<engine::BoxCollider>();
    box.setSize({1, 1, 0.02f});
    box.setIsTrigger(true);
  }
  ray->ChangeColorOfPortalOnHit = true;
  ray->ColorToChangePortalTo = {0, 1, 1, 1};
  wall("Far", {10, 0, 9.1f}, {4, 4, 0.2f});
  frame();
  frame();  // the first frame grows the line list; from the second each segment has its line
  const auto drawn = segments();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_TRUE(near(drawn[0].first, {2, 0, 0}));
  EXPECT_TRUE(near(drawn[0].second, {0.01f, 0, 0}, 1e-3f));
  // The hit 1 cm in front of A lands 1 cm behind B; on from there along +z to the far wall.
  EXPECT_TRUE(near(drawn[1].first, {10, 0, 4.99f}, 1e-3f));
  EXPECT_TRUE(near(drawn[1].second, {10, 0, 9}, 1e-3f));
  EXPECT_TRUE(test_support::near(a.surface->MyMaterialInstance()->getColor("_Tint"),
                                 engine::Color{0, 1, 1, 1}));
  EXPECT_TRUE(test_support::near(b.surface->MyMaterialInstance()->getColor("_Tint"),
                                 engine::Color{1, 1, 1, 1}));
}

TEST_F(RayExample, PassesStopAtTheLimit) {
  // Two portals facing each other: the ray goes round and round until the limit.
  TransportPortal a =
      makeTransportPortal(world, "A", {{0, 0, 0}, kFaceWest, Vector3::one(), false});
  TransportPortal b =
      makeTransportPortal(world, "B", {{4, 0, 0}, kFaceEast, Vector3::one(), false});
  pair(a, b);
  for (const TransportPortal& p : {a, b}) {
    auto& box = p.portal->sceneObject().addComponent<engine::BoxCollider>();
    box.setSize({1, 1, 0.02f});
    box.setIsTrigger(true);
  }
  ray->maxRecursions = 3;
  frame();
  frame();
  EXPECT_EQ(segments().size(), 3u);
  ray->setEnabled(false);
  EXPECT_TRUE(ray->LineRenderInstances.empty());
  frame();
  std::vector<engine::LineRenderer*> lines;
  world.findObjectsOfType(lines);
  EXPECT_EQ(lines.size(), 1u);  // the template stays
}

}  // namespace
}  // namespace Quendal::Luminarch::test
