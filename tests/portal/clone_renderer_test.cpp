// Clone renderers: the clone built on enable, shown at the mirrored place behind the partner while
// the object is in a portal, following its parts and skinned meshes, and the section clipping of
// object and clone through their own material instances.
#include "portal/clone_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/debug_draw.h"
#include "engine/render/mesh.h"
#include "portal/transform_through_portal.h"
#include "tests/engine/render/skinned_test_support.h"
#include "transport_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::Color;
using engine::Vector4;
using test_support::sameRotation;

// Two joined portals in a quiet world, where entering A leads to B. Pairing waits for the
// constructor body because both portals must exist by then.
class Clones : public ::testing::Test {
 protected:
  Clones() { pair(a, b); }

  // Each call makes a new material, even under a name already used. A test that needs two objects
  // to share one has to keep the returned reference and pass it twice.
  engine::Material& clippable(const std::string& name) {
    engine::Material& m =
        world.createAsset<engine::Material>(world.service<engine::Shaders>().find("Mindful/Lit"));
    m.setName(name);
    return m;
  }
  // A visible object: a cube with the given material, optionally under a parent.
  SceneObject& shape(const std::string& name, engine::Material& m,
                     engine::Transform* parent = nullptr) {
    SceneObject& o = world.createObject(name, parent);
    o.addComponent<engine::MeshFilter>().setSharedMesh(engine::createCubeMesh(world, 0.2f));
    o.addComponent<engine::MeshRenderer>().setSharedMaterial(m);
    return o;
  }
  // Dereferences without a check, so it may only be given objects that have a MeshRenderer, such
  // as those from shape().
  static engine::MeshRenderer& rendererOf(SceneObject& o) {
    return *o.getComponent<engine::MeshRenderer>();
  }

  // Must stay declared before the portals: members are initialised in declaration order, and both
  // portals are created in this world.
  QuietWorld world;
  TransportPortal a = makeTransportPortal(world, "A", {{0, 0, 0}, kFaceWest});
  TransportPortal b = makeTransportPortal(world, "B", {{10, 0, 5}, kFaceNorth});
};

TEST_F(Clones, EnablingBuildsAHiddenCloneUnderTheSharedHolder) {
  SceneObject& ball = shape("Ball", clippable("Lit"));
  // The ball and the lamp get different layers, so a clone that put the root's layer on its
  // children would fail below.
  ball.setLayer(9);
  SceneObject& bare = world.createObject("Bare", &ball.transform());  // nothing to draw: skipped
  (void)bare;
  shape("Lamp", clippable("Lit"), &ball.transform()).setLayer(3);
  auto& clone = ball.addComponent<CloneRenderer>();
  EXPECT_EQ(clone.GameObjectToClone.get(), &ball);

  SceneObject* root = clone.clone();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "clone_Ball");
  // No portal has been entered yet, so the clone exists but stays switched off.
  EXPECT_FALSE(root->activeSelf());
  EXPECT_EQ(root->layer(), 9);
  EXPECT_EQ(root->hideFlags(), engine::HideFlags::DontSave);
  const auto& holder = CloneRenderer::statics(world)._cloneHolder;
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->name(), "Portal ClonesHolder");
  EXPECT_EQ(root->transform().parent(), &holder->transform());
  // Only the drawn child is copied, with its layer; meshes and materials are shared.
  ASSERT_EQ(root->transform().childCount(), 1);
  SceneObject& lamp = root->transform().getChild(0)->sceneObject();
  EXPECT_EQ(lamp.name(), "Lamp");
  EXPECT_EQ(lamp.layer(), 3);
  // Equal pointers mean that no material instance is made at build time; the clipping test below
  // shows separate ones once the object is in a portal.
  EXPECT_EQ(rendererOf(*root).sharedMaterial(), rendererOf(ball).sharedMaterial());
  EXPECT_EQ(root->getComponent<engine::MeshFilter>()->sharedMesh(),
            ball.getComponent<engine::MeshFilter>()->sharedMesh());
  EXPECT_EQ(root->getComponent<engine::Collider>(), nullptr);
}

// The clone root is made even when there is nothing to draw, so entering a portal and stepping the
// world work the same way for such an object.
TEST_F(Clones, AnObjectWithNothingToDrawGetsAnEmptyCloneRoot) {
  SceneObject& empty = world.createObject("Empty");
  auto& clone = empty.addComponent<CloneRenderer>();
  ASSERT_NE(clone.clone(), nullptr);
  EXPECT_EQ(clone.clone()->transform().childCount(), 0);
  EXPECT_EQ(clone.clone()->components().size(), 1u);  // its transform only
  clone.SetIsInPortal(a.portal, true);
  world.step(kFrame);
  EXPECT_TRUE(clone.clone()->activeSelf());
}

TEST_F(Clones, InAPortalTheCloneStandsMirroredBehindThePartner) {
  SceneObject& ball = shape("Ball", clippable("Lit"));
  // An off-centre position, a turn of 40° and a scale other than 1 make sure that a clone left at
  // its defaults cannot pass.
  ball.transform().setPositionAndRotation({0.05f, 0.2f, 0.1f}, Quaternion::euler(0, 40, 0));
  ball.transform().setLocalScale(Vector3::one() * 1.5f);
  auto& clone = ball.addComponent<CloneRenderer>();
  clone.SetIsInPortal(a.portal, true);
  SceneObject& root = *clone.clone();
  // Entering shows and places the clone at once; the world has not been stepped yet.
  EXPECT_TRUE(root.activeSelf());
  // The mapping runs between the two portals' surface transforms, from the entered one to its
  // partner's.
  const engine::Transform& s = a.surface->transform();
  const engine::Transform& d = b.surface->transform();
  EXPECT_TRUE(near(root.transform().position(),
                   TransformThroughPortal::point(s, d, ball.transform().position())));
  EXPECT_TRUE(sameRotation(root.transform().rotation(),
                           TransformThroughPortal::rotation(s, d, ball.transform().rotation())));
  EXPECT_TRUE(near(root.transform().localScale(), Vector3::one() * 1.5f));

  // It follows late every frame.
  ball.transform().setPosition({-0.05f, 0.3f, 0});
  world.step(kFrame);
  EXPECT_TRUE(
      near(root.transform().position(), TransformThroughPortal::point(s, d, {-0.05f, 0.3f, 0})));
}

// The size ratio of the surfaces is applied to the clone: 0.5 for the ball times 2 for B gives a
// world scale of 1. The ball has no mesh, as the scale is read from the clone's root.
TEST(ClonesOfLargePartners, APartnerTwiceAsLargeShowsACloneTwiceTheSize) {
  QuietWorld world;
  TransportPortal a = makeTransportPortal(world, "A", {{0, 0, 0}, kFaceWest});
  TransportPortal b = makeTransportPortal(world, "B", {{10, 0, 0}, kFaceEast, Vector3::one() * 2});
  pair(a, b);
  SceneObject& ball = world.createObject("Ball");
  ball.transform().setLocalScale(Vector3::one() * 0.5f);
  auto& clone = ball.addComponent<CloneRenderer>();
  clone.SetIsInPortal(a.portal, true);
  EXPECT_TRUE(near(clone.clone()->transform().lossyScale(), Vector3::one()));
}

TEST_F(Clones, ObjectAndCloneAreClippedAtTheirSurfacesOnTheirOwnMaterials) {
  engine::Material& shared = clippable("Shared");
  SceneObject& ball = shape("Ball", shared);
  SceneObject& other = shape("Other", shared);  // shares the material and stays whole
  auto& clone = ball.addComponent<CloneRenderer>();
  clone.SetIsInPortal(a.portal, true);

  engine::MeshRenderer& source = rendererOf(ball);
  engine::MeshRenderer& copy = rendererOf(*clone.clone());
  // Object and clone need an instance each, because they are cut at different surfaces. Writing to
  // the shared material would also clip the other ball.
  ASSERT_NE(source.sharedMaterial(), &shared);
  ASSERT_NE(copy.sharedMaterial(), &shared);
  ASSERT_NE(copy.sharedMaterial(), source.sharedMaterial());
  const engine::Transform& s = a.surface->transform();
  const engine::Transform& d = b.surface->transform();
  // The cut lies 2 cm along the surface's forward direction, not on the surface itself. A surface
  // at the origin with forward +z would give {0, 0, 0.02, 0}.
  auto section = [](const engine::Transform& t) {
    const Vector3 p = t.position() + t.forward() * 0.02f;
    return Vector4{p.x, p.y, p.z, 0};
  };
  auto direction = [](const engine::Transform& t) {
    const Vector3 f = t.forward();
    return Vector4{f.x, f.y, f.z, 0};
  };
  // This reference and the clone's below are read again after the portal is left, so both
  // instances have to outlive the exit.
  const engine::Material& own = *source.sharedMaterial();
  EXPECT_EQ(own.getVector("_SectionPos"), section(s));
  EXPECT_EQ(own.getVector("_SectionNormal"), direction(s));
  EXPECT_EQ(own.getFloat("_DoClipping"), 1);
  const engine::Material& cloned = *copy.sharedMaterial();
  EXPECT_EQ(cloned.getVector("_SectionPos"), section(d));
  EXPECT_EQ(cloned.getVector("_SectionNormal"), direction(d));
  EXPECT_EQ(cloned.getFloat("_DoClipping"), 1);
  // The original material keeps its 0, which is what leaves the other ball whole.
  EXPECT_EQ(shared.getFloat("_DoClipping"), 0);
  EXPECT_EQ(rendererOf(other).sharedMaterial(), &shared);

  // Out of the portal the clone hides and the object is whole again; the clone keeps its values.
  clone.ExitPortal(b.portal, true);  // another portal: nothing changes
  EXPECT_TRUE(clone.clone()->activeSelf());
  clone.ExitPortal(a.portal, true);
  EXPECT_FALSE(clone.clone()->activeSelf());
  EXPECT_EQ(clone.inPortal(), nullptr);
  EXPECT_EQ(own.getFloat("_DoClipping"), 0);
  EXPECT_EQ(cloned.getFloat("_DoClipping"), 1);
}

// The first material decides for the whole renderer: if it can be clipped, all of the renderer's
// materials are, otherwise none. The two objects hold the same two materials in opposite order to
// show both cases.
TEST_F(Clones, ARendererWhoseFirstMaterialCannotBeClippedIsNeverClipped) {
  engine::Material& plain =
      world.createAsset<engine::Material>(world.service<engine::Shaders>().find("Unlit/Color"));
  engine::Material& lit = clippable("Lit");
  SceneObject& ball = shape("Ball", plain);
  rendererOf(ball).setSharedMaterials({plain, lit});
  SceneObject& lamp = shape("Lamp", lit, &ball.transform());
  rendererOf(lamp).setSharedMaterials({lit, plain});
  auto& clone = ball.addComponent<CloneRenderer>();
  clone.SetIsInPortal(a.portal, true);
  // Ball: plain first, so none of its materials; lamp: clippable first, so all of them.
  EXPECT_EQ(rendererOf(ball).sharedMaterials()[1].get(), &lit);
  EXPECT_EQ(lit.getFloat("_DoClipping"), 0);
  const auto& lampMaterials = rendererOf(lamp).sharedMaterials();
  ASSERT_EQ(lampMaterials.size(), 2u);
  EXPECT_EQ(lampMaterials[0]->getFloat("_DoClipping"), 1);
  // This one comes from the Unlit/Color material and is given the value all the same, since only
  // the first one is tested.
  EXPECT_EQ(lampMaterials[1]->getFloat("_DoClipping"), 1);
}

TEST_F(Clones, APartSwitchedOffIsOffInTheCloneAndNoLongerFollowed) {
  SceneObject& ball = shape("Ball", clippable("Lit"));
  SceneObject& lamp = shape("Lamp", clippable("Lit"), &ball.transform());
  lamp.transform().setLocalPosition({0, 0.5f, 0});
  auto& clone = ball.addComponent<CloneRenderer>();
  clone.SetIsInPortal(a.portal, true);
  // cloneOf takes a transform of the original object and gives its counterpart in the clone, or
  // null if that part was not copied.
  engine::Transform* lampClone = clone.cloneOf(lamp.transform());
  ASSERT_NE(lampClone, nullptr);
  lamp.transform().setLocalPosition({0, 0.7f, 0});
  world.step(kFrame);
  EXPECT_TRUE(near(lampClone->localPosition(), {0, 0.7f, 0}));
  lamp.setActive(false);
  lamp.transform().setLocalPosition({0, 0.9f, 0});
  world.step(kFrame);
  EXPECT_FALSE(lampClone->sceneObject().activeSelf());
  // The move to 0.9 came in the same frame as the switch-off, so the clone's part keeps 0.7, the
  // last place it was given while the lamp was on.
  EXPECT_TRUE(near(lampClone->localPosition(), {0, 0.7f, 0}));
}

TEST_F(Clones, ASkinnedMeshIsBakedAgainEveryFrameInAPortal) {
  engine::test::Arm arm = engine::test::makeArm(world, {0.2f, 0, 0});
  arm.renderer->setSharedMaterial(clippable("Skin"));
  auto& clone = arm.root->addComponent<CloneRenderer>();
  clone.SetIsInPortal(a.portal, true);
  // The clone draws the arm through a plain MeshFilter that holds the baked pose.
  auto* filter = clone.clone()->getComponent<engine::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  engine::Mesh& expected = world.createAsset<engine::Mesh>();
  auto tip = [](const engine::Mesh& m) { return m.vertices()[8]; };  // a corner of the hand end

  // The arm bends only after entering the portal, so a mesh baked once on entry would show the old
  // pose and fail.
  engine::test::bendArm(arm, 90);
  world.step(kFrame);
  // Bakes the same pose separately as the reference to compare with.
  arm.renderer->bakeMesh(expected, true);
  EXPECT_TRUE(near(tip(*filter->sharedMesh()), tip(expected)));
  // Guards the check above: if the bend had not moved the tip, a stale mesh would match as well.
  EXPECT_FALSE(near(tip(expected), {2, -0.25f, -0.25f}));
  // Clipped like any renderer whose first material can be.
  EXPECT_EQ(arm.renderer->sharedMaterial()->getFloat("_DoClipping"), 1);
}

TEST_F(Clones, AChildWithItsOwnCloneRendererIsClonedApartAndTheLastCloneTakesTheHolder) {
  SceneObject& ball = shape("Ball", clippable("Lit"));
  SceneObject& lamp = shape("Lamp", clippable("Lit"), &ball.transform());
  // The lamp gets its clone renderer first, so it is already there when the ball's clone is built
  // and the ball leaves the lamp out.
  auto& lampClone = lamp.addComponent<CloneRenderer>();
  auto& ballClone = ball.addComponent<CloneRenderer>();
  EXPECT_EQ(ballClone.cloneOf(lamp.transform()), nullptr);
  EXPECT_EQ(ballClone.clone()->transform().childCount(), 0);
  ASSERT_NE(lampClone.clone(), nullptr);
  auto& statics = CloneRenderer::statics(world);
  EXPECT_EQ(statics._clones.size(), 2u);
  // A copy of the reference, which turns false when the holder is destroyed. It is checked apart
  // from the static one, which could be cleared while the object lived on.
  const engine::Ref<SceneObject> holder = statics._cloneHolder;

  // One clone is still left under the holder, so the holder has to survive this. Disabling the
  // second renderer removes the last clone and the holder with it.
  ballClone.setEnabled(false);
  EXPECT_TRUE(holder);
  EXPECT_EQ(ballClone.clone(), nullptr);
  lampClone.setEnabled(false);
  EXPECT_FALSE(holder);
  EXPECT_FALSE(statics._cloneHolder);
}

TEST_F(Clones, EnablingAgainBuildsAFreshClone) {
  SceneObject& ball = shape("Ball", clippable("Lit"));
  auto& clone = ball.addComponent<CloneRenderer>();
  // Held as a Ref to see whether disabling really destroys the old clone; comparing raw pointers
  // would not prove that.
  const engine::Ref<SceneObject> first(clone.clone());
  clone.setEnabled(false);
  clone.setEnabled(true);
  EXPECT_FALSE(first);
  ASSERT_NE(clone.clone(), nullptr);
  // The lookup has to be rebuilt with the clone, otherwise it would still lead to the destroyed
  // one.
  EXPECT_EQ(clone.cloneOf(ball.transform()), &clone.clone()->transform());
}

TEST_F(Clones, ACloneDestroyedWhileInAPortalIsBuiltAgainAndShown) {
  SceneObject& ball = shape("Ball", clippable("Lit"));
  auto& clone = ball.addComponent<CloneRenderer>();
  clone.SetIsInPortal(a.portal, true);
  // The clone is destroyed from outside, without telling its renderer. The next step has to notice
  // this, build a new clone and show it, with the portal still recorded.
  world.destroyImmediate(*clone.clone());
  world.step(kFrame);
  ASSERT_NE(clone.clone(), nullptr);
  EXPECT_TRUE(clone.clone()->activeSelf());
  EXPECT_EQ(clone.inPortal(), a.portal);
}

TEST_F(Clones, APortalWithoutPartnerShowsNoClone) {
  SceneObject& ball = shape("Ball", clippable("Lit"));
  auto& clone = ball.addComponent<CloneRenderer>();
  // The partner is taken away before entering, so the entry itself is refused: inPortal stays
  // null, and the clone is there but hidden.
  a.portal->OtherPortal = nullptr;
  clone.SetIsInPortal(a.portal, true);
  EXPECT_EQ(clone.inPortal(), nullptr);
  EXPECT_FALSE(clone.clone()->activeSelf());
}

TEST(CloneBounds, TheTwelveEdgesInTheirColours) {
  QuietWorld world;
  // A centre of 0 and a size of {2, 4, 6} give half sizes of 1, 2 and 3, so each corner is {±1,
  // ±2, ±3}. The three differ, so a mixed-up axis would show.
  CloneRenderer::DrawBounds(world, engine::Bounds({0, 0, 0}, {2, 4, 6}), 3);
  const auto lines = world.service<engine::DebugDraw>().lines();
  ASSERT_EQ(lines.size(), 12u);
  // The checks below go by index, so they fix the order in which the edges are drawn as well as
  // their ends and colours.
  EXPECT_TRUE(near(lines[0].from, {-1, -2, -3}));
  EXPECT_TRUE(near(lines[0].to, {1, -2, -3}));
  EXPECT_TRUE(near(lines[0].color, Color{0, 0, 1, 1}));
  EXPECT_TRUE(near(lines[2].color, Color{1, 235.0f / 255.0f, 4.0f / 255.0f, 1}));
  EXPECT_TRUE(near(lines[4].from, {-1, 2, -3}));  // the upper rectangle
  EXPECT_TRUE(near(lines[9].color, Color{0.5f, 0.5f, 0.5f, 1}));
  // The last line is an upright edge: only y changes, from -2 to 2.
  EXPECT_TRUE(near(lines[11].from, {-1, -2, 3}));
  EXPECT_TRUE(near(lines[11].to, {-1, 2, 3}));
  EXPECT_TRUE(near(lines[11].color, Color{0, 1, 1, 1}));
}

}  // namespace
}  // namespace Quendal::Luminarch::test
