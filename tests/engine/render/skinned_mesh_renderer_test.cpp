/*
 * Checks how skinned meshes are posed by their bones, through the renderer's bounds, its skin
 * matrices and the meshes it bakes. Most tests build the two-bone arm, change its bones or its
 * mesh, and compare the result with positions worked out by hand. The arm is a box with rings of
 * four vertices at x = 0, 1 and 2, so vertices 8 to 11 follow the forearm alone. The remaining
 * tests cover meshes without weights, a renderer without a mesh, and copies of the whole object.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/mesh.h"
#include "engine/render/primitives.h"
#include "render_test_support.h"
#include "skinned_test_support.h"

namespace engine::test {
namespace {

// With a half thickness of 0.25, the arm bent by 90 degrees reaches x = 1.25.
constexpr float kH = kArmHalfThickness;

// Where the arm's vertices go, in its own space, with the forearm turned up by 90 degrees.
Vector3 bentAt90(Vector3 v) {
  // A quarter turn about the elbow at (1, 0) takes (x, y) to (1 - y, x - 1), so the corner (2,
  // -0.25) lands on (1.25, 1). The elbow ring averages that with its resting place: (1, y) and (1
  // - y, 0) give (1 - y/2, y/2). The limits 0.5 and 1.5 lie between the rings, so no exact float
  // comparison is needed.
  if (v.x < 0.5f) return v;                            // the root ring stays
  if (v.x < 1.5f) return {1 - v.y / 2, v.y / 2, v.z};  // the elbow: halfway between both bones
  return {1 - v.y, 1, v.z};                            // the forearm: turned about the elbow
}

::testing::AssertionResult inside(const Bounds& b, Vector3 p, float tolerance = 1e-4f) {
  // The box grows by the tolerance on each side, because vertices that define the bounds lie
  // exactly on its faces and rounding could push them out.
  const Vector3 lo = b.min() - Vector3::one() * tolerance,
                hi = b.max() + Vector3::one() * tolerance;
  if (p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << p.toString() << " is outside " << b.min().toString() << " .. " << b.max().toString();
}

// Every vertex of the current shape, in world space, lies inside the renderer's bounds.
void expectBoundsHoldTheShape(const Arm& arm) {
  Mesh baked;
  // Baking with true takes the renderer's scale out of the vertices. The full local-to-world
  // matrix below then applies it exactly once.
  arm.renderer->bakeMesh(baked, true);
  const Bounds bounds = arm.renderer->bounds();
  const Matrix4x4& toWorld = arm.root->transform().localToWorldMatrix();
  for (const Vector3& v : baked.vertices()) {
    EXPECT_TRUE(inside(bounds, toWorld.multiplyPoint3x4(v)));
  }
}

TEST(SkinnedMeshRenderer, BoundsFollowTheBones) {
  World world;
  const Vector3 at{3, 1, 2};
  const Arm arm = makeArm(world, at);
  Bounds b = arm.renderer->bounds();
  EXPECT_TRUE(near(b.min(), at + Vector3{0, -kH, -kH}));
  EXPECT_TRUE(near(b.max(), at + Vector3{2, kH, kH}));

  bendArm(arm, 90);
  b = arm.renderer->bounds();
  EXPECT_TRUE(near(b.min(), at + Vector3{0, -kH, -kH}));
  // The furthest x comes from the forearm's underside, where y = -kH turns into x = 1 + kH. The
  // top is the end ring, now lifted to y = 1, while the root ring still sets the minimum.
  EXPECT_TRUE(near(b.max(), at + Vector3{1 + kH, 1, kH}));

  // Moving the whole arm moves its bones with it.
  arm.root->transform().setPosition(at + Vector3{0, 0, 10});
  EXPECT_TRUE(near(arm.renderer->bounds().max(), at + Vector3{1 + kH, 1, 10 + kH}));
}

TEST(SkinnedMeshRenderer, BoundsHoldEveryVertexOfThePose) {
  struct Case {
    const char* what;
    std::function<void(const Arm&)> pose;
  };
  const Case cases[] = {
      {"bent up", [](const Arm& a) { bendArm(a, 90); }},
      {"bent down a little", [](const Arm& a) { bendArm(a, -45); }},
      {"forearm pulled out of the elbow",
       [](const Arm& a) {
         // Only the forearm bone moves, so the elbow ring, weighted half to each bone, is
         // stretched between the two.
         a.fore->setLocalPosition({1, 0.5f, 5});
       }},
      {"whole arm turned and bent",
       [](const Arm& a) {
         a.upper->setLocalRotation(Quaternion::euler(20, 30, 0));
         bendArm(a, 60);
       }},
      {"forearm scaled",
       [](const Arm& a) {
         a.fore->setLocalScale({3, 0.5f, 2});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    // The turn and the uneven scale on the root reach both bones, so the bounds have to hold for a
    // stretched, rotated arm and not just in its own axes.
    const Arm arm = makeArm(world, {-1, 2, 4}, 0, Quaternion::euler(0, 45, 0), {1, 2, 1});
    c.pose(arm);
    expectBoundsHoldTheShape(arm);
  }
}

TEST(SkinnedMeshRenderer, BakesTheCurrentShapeWithAndWithoutItsScale) {
  World world;
  // A scaled, turned renderer: the bones under it take its scale, the bake takes it out again.
  const Vector3 scale{2, 1, 1};
  const Arm arm = makeArm(world, {1, 2, 3}, 0, Quaternion::euler(0, 30, 0), scale);
  bendArm(arm, 90);
  const auto& original = arm.mesh->vertices();
  const auto& originalNormals = arm.mesh->normals();
  // The same rotation that bendArm gives the forearm, used below for the expected normals.
  const Quaternion turn = Quaternion::euler(0, 0, 90);

  Mesh local;
  arm.renderer->bakeMesh(local, true);
  Mesh unscaled;
  arm.renderer->bakeMesh(unscaled, false);
  // Fatal checks, since the loops index both bakes by the original's vertex numbers.
  ASSERT_EQ(local.vertexCount(), arm.mesh->vertexCount());
  ASSERT_EQ(unscaled.vertexCount(), arm.mesh->vertexCount());
  for (std::size_t i = 0; i < original.size(); ++i) {
    SCOPED_TRACE(original[i].toString());
    const Vector3 expected = bentAt90(original[i]);
    EXPECT_TRUE(near(local.vertices()[i], expected));
    // Without the scale taken out, the vertices carry it themselves: the corner at (1.25, 1) comes
    // out at (2.5, 1) for a scale of 2 along x.
    EXPECT_TRUE(near(unscaled.vertices()[i], Vector3::scale(expected, scale)));
  }
  // Normals turn with their bone; without the scale they lean as the stretched surface does.
  for (std::size_t i = 0; i < original.size(); ++i) {
    const Vector3 n = originalNormals[i];
    if (original[i].x < 0.5f) {
      EXPECT_TRUE(near(local.normals()[i], n));
      // Normals divide by the scale where positions multiply, then are normalised again; otherwise
      // they would no longer stand at right angles to the stretched surface. The elbow ring is
      // passed over by both branches, as its normals mix two bones.
      EXPECT_TRUE(near(unscaled.normals()[i], Vector3{n.x / scale.x, n.y, n.z}.normalized()));
    } else if (original[i].x > 1.5f) {
      EXPECT_TRUE(near(local.normals()[i], turn * n));
    }
  }
  EXPECT_EQ(local.triangles(), arm.mesh->triangles());
  // A bake is a plain mesh already in its pose, so it carries no weights or bind poses that could
  // pose it a second time.
  EXPECT_TRUE(local.boneWeights().empty());
  EXPECT_TRUE(local.bindposes().empty());
  EXPECT_TRUE(near(local.bounds().max(), {1 + kH, 1, kH}));
  // The renderer's own mesh is untouched.
  EXPECT_EQ(arm.mesh->vertices()[8], (Vector3{2, -kH, -kH}));
}

TEST(SkinnedMeshRenderer, AMeshWithoutWeightsBakesToItself) {
  World world;
  Mesh& quad = createQuadMesh(world, 1, 2);
  // A second submesh with one triangle, so that the bake has to copy each submesh's list and not
  // just the first.
  quad.setTriangles({0, 1, 2}, 1);
  SceneObject& o = world.createObject("Flat");
  o.transform().setPosition({4, 5, 6});
  o.transform().setRotation(Quaternion::euler(10, 20, 30));
  o.transform().setLocalScale({2, 3, 4});
  auto& skinned = o.addComponent<SkinnedMeshRenderer>();
  skinned.setSharedMesh(quad);
  EXPECT_TRUE(skinned.skinMatrices().empty());

  Mesh baked;
  skinned.bakeMesh(baked, true);
  EXPECT_EQ(baked.vertices(), quad.vertices());
  EXPECT_EQ(baked.normals(), quad.normals());
  EXPECT_EQ(baked.uv(), quad.uv());
  EXPECT_EQ(baked.triangles(0), quad.triangles(0));
  EXPECT_EQ(baked.triangles(1), quad.triangles(1));

  // Baking again into the same mesh replaces its contents; the vertices now include the object's
  // scale, but not its position or rotation.
  skinned.bakeMesh(baked, false);
  for (std::size_t i = 0; i < quad.vertices().size(); ++i) {
    EXPECT_TRUE(near(baked.vertices()[i], Vector3::scale(quad.vertices()[i], {2, 3, 4})));
  }
  // Its bounds are the mesh's, placed like any renderer's.
  EXPECT_TRUE(near(skinned.bounds().center, {4, 5, 6}));
}

// Expected skin matrix counts follow the bind poses, not the bones: clearing the bones still
// leaves 2, and four bones with two bind poses also give 2. A vertex whose bone or bind pose is
// missing stays at its resting place in the mesh.
TEST(SkinnedMeshRenderer, MissingBonesLeaveTheirVerticesWhereTheMeshHasThem) {
  struct Case {
    const char* what;
    std::function<void(World&, const Arm&)> breakIt;
    std::size_t skinMatrices;
  };
  const Case cases[] = {
      {"no bones at all", [](World&, const Arm& a) { a.renderer->setBones({}); }, 2},
      {"the forearm bone destroyed",
       [](World& w, const Arm& a) { w.destroyImmediate(a.fore->sceneObject()); }, 2},
      {"weights on an index past the bind poses",
       [](World&, const Arm& a) { a.mesh->setBindposes({a.mesh->bindposes()[0]}); }, 1},
      {"no bind poses", [](World&, const Arm& a) { a.mesh->setBindposes({}); }, 0},
      {"more bones than bind poses",
       [](World&, const Arm& a) {
         auto bones = a.renderer->bones();
         bones.emplace_back(a.fore);
         bones.emplace_back(nullptr);
         a.renderer->setBones(bones);
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    const Arm arm = makeArm(world, {0, 0, 1});
    bendArm(arm, 90);
    // Taken before the pose is broken, because one case destroys the forearm. The Ref then tests
    // false, whereas the raw arm.fore pointer must not be used any more.
    Ref<Transform> fore = arm.fore;
    c.breakIt(world, arm);
    EXPECT_EQ(arm.renderer->skinMatrices().size(), c.skinMatrices);
    Mesh baked;
    arm.renderer->bakeMesh(baked, true);
    ASSERT_EQ(baked.vertexCount(), 12);
    // The forearm moves its vertices only if its bone is alive, still in the list and matched by a
    // second bind pose. Each of the first four cases fails one of these; the case with extra bones
    // passes them all.
    const bool foreArmPosed =
        fore && arm.renderer->bones().size() >= 2 && arm.renderer->skinMatrices().size() >= 2;
    // The end ring, weighted fully to the forearm bone, so it shows directly whether that bone was
    // applied.
    for (int i = 8; i < 12; ++i) {
      const Vector3 v = arm.mesh->vertices()[static_cast<std::size_t>(i)];
      EXPECT_TRUE(
          near(baked.vertices()[static_cast<std::size_t>(i)], foreArmPosed ? bentAt90(v) : v));
    }
    expectBoundsHoldTheShape(arm);
  }
}

TEST(SkinnedMeshRenderer, WithoutAMeshThereIsNothingToDrawOrBake) {
  World world;
  const Arm arm = makeArm(world, {1, 1, 1});
  arm.renderer->setSharedMesh(nullptr);
  EXPECT_TRUE(arm.renderer->skinMatrices().empty());
  Bounds b;
  // worldBounds reports that there is nothing to draw, while bounds() still answers with a box
  // centred on the object.
  EXPECT_FALSE(arm.renderer->worldBounds(b));
  EXPECT_TRUE(near(arm.renderer->bounds().center, {1, 1, 1}));
  Mesh baked;
  // Starts with one vertex, so the zero count below proves that the bake clears its target.
  baked.setVertices({{1, 2, 3}});
  arm.renderer->bakeMesh(baked, true);
  EXPECT_EQ(baked.vertexCount(), 0);
}

TEST(SkinnedMeshRenderer, ACopyIsPosedByItsOwnBones) {
  World world;
  const Arm arm = makeArm(world, {0, 0, 0});
  SceneObject& copy = world.instantiate(*arm.root);
  auto* skinned = copy.getComponent<SkinnedMeshRenderer>();
  ASSERT_NE(skinned, nullptr);
  ASSERT_EQ(skinned->bones().size(), 2u);
  // The copy's bones must point into its own hierarchy. If they still named the original's,
  // bending one arm would bend both. The mesh, by contrast, is shared.
  EXPECT_NE(skinned->bones()[1].get(), arm.fore);
  EXPECT_EQ(skinned->bones()[1]->sceneObject().name(), "Fore");
  EXPECT_EQ(skinned->sharedMesh(), arm.mesh);

  bendArm(arm, 90);
  // After the original bends, the copy still reaches straight out to x = 2.
  EXPECT_TRUE(near(skinned->bounds().max(), {2, kH, kH}));
  EXPECT_TRUE(near(arm.renderer->bounds().max(), {1 + kH, 1, kH}));
}

TEST(SkinnedMeshRenderer, BakingWithoutBonesCopiesTheMesh) {
  World world;
  Mesh& m = world.createAsset<Mesh>();
  makeTwoPartQuad(m);
  auto& skinned = world.createObject("Body").addComponent<SkinnedMeshRenderer>();
  skinned.setSharedMesh(m);
  Mesh baked;
  // The second argument is left to its default. The object has no scale set, so the vertices match
  // the mesh whichever way that goes.
  skinned.bakeMesh(baked);
  EXPECT_EQ(baked.vertices(), m.vertices());
  EXPECT_EQ(baked.triangles(1), m.triangles(1));
}

}  // namespace
}  // namespace engine::test
