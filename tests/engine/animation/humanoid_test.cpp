/*
 * Builds humanoids through buildHumanoid and checks the result from the outside: the bone
 * hierarchy, the rest positions, the skinned body and what happens when a figure is copied. Bones
 * are reached through the Animator by HumanBodyBones value, and the renderer's bone list is
 * expected in that same order. Rest positions are given in the root's space and scale with the
 * height passed in, so tests convert them before comparing them with world positions.
 */
#include "engine/animation/humanoid.h"

#include <gtest/gtest.h>

#include "animation_test_support.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine::test {
namespace {

using B = HumanBodyBones;

class HumanoidTest : public ::testing::Test {
 protected:
  HumanoidTest() {
    // Moved and turned away from the origin, so a bone placed in world space instead of under its
    // parent ends up visibly wrong.
    stage.setPositionAndRotation({2, 0.5f, -1}, Quaternion::angleAxis(-70, Vector3::up()));
  }

  World world;
  Transform& stage = world.createObject("Stage").transform();
};

TEST_F(HumanoidTest, TheSkeletonHasEveryBoneAtItsRestPlaceUnderTheRoot) {
  HumanoidSettings settings;
  settings.name = "Guide";
  // Differs from the default height of 1.75, so a setting that was ignored would show in the bone
  // positions below.
  settings.height = 1.6f;
  SceneObject& root = buildHumanoid(world, &stage, settings);
  EXPECT_EQ(root.name(), "Guide");
  EXPECT_EQ(root.transform().parent(), &stage);
  EXPECT_TRUE(near(root.transform().localPosition(), Vector3::zero()));
  const Animator* animator = root.getComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->isHuman());

  for (int i = 0; i < kHumanBoneCount; ++i) {
    const auto bone = static_cast<B>(i);
    SCOPED_TRACE(std::string(humanBoneName(bone)));
    const Transform* t = animator->getBoneTransform(bone);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sceneObject().name(), humanBoneName(bone));
    // LastBone doubles as the answer for a bone with no parent. Such a bone is expected directly
    // under the root object.
    const B up = humanBoneParent(bone);
    EXPECT_EQ(t->parent(), up == B::LastBone ? &root.transform() : animator->getBoneTransform(up));
    // The root sits at the stage's origin without a turn of its own, so the stage's transform
    // alone takes a rest position to world space. Bones add no rotation either, which the next
    // check relies on.
    EXPECT_TRUE(near(t->position(), stage.transformPoint(humanoidRestPosition(bone, 1.6f))));
    EXPECT_TRUE(near(t->rotation(), stage.rotation()));
  }
}

TEST_F(HumanoidTest, RestPlacesKeepTheShapeOfAStandingBody) {
  const float h = 1.8f;
  auto at = [h](B b) { return humanoidRestPosition(b, h); };
  // Up the body from the feet to the head.
  EXPECT_LT(at(B::LeftToes).y, at(B::LeftFoot).y);
  EXPECT_LT(at(B::LeftFoot).y, at(B::LeftLowerLeg).y);
  EXPECT_LT(at(B::LeftLowerLeg).y, at(B::LeftUpperLeg).y);
  EXPECT_LT(at(B::LeftUpperLeg).y, at(B::Hips).y);
  EXPECT_LT(at(B::Hips).y, at(B::Spine).y);
  EXPECT_LT(at(B::Spine).y, at(B::Chest).y);
  EXPECT_LT(at(B::Chest).y, at(B::Neck).y);
  EXPECT_LT(at(B::Neck).y, at(B::Head).y);
  // The head bone is the joint at the base of the head, so it stays below the full height.
  EXPECT_LT(at(B::Head).y, h);
  EXPECT_GT(at(B::LeftToes).z, at(B::LeftFoot).z);  // toes ahead
  // Left is −x, the right side mirrors it.
  for (const auto& [left, right] : {std::pair{B::LeftShoulder, B::RightShoulder},
                                    {B::LeftHand, B::RightHand},
                                    {B::LeftFoot, B::RightFoot}}) {
    EXPECT_LT(at(left).x, 0);
    // Only x changes sign: a left hand at x = -0.7 needs a right hand at x = 0.7 with the same y
    // and z.
    EXPECT_TRUE(near(at(right), {-at(left).x, at(left).y, at(left).z}));
  }
}

TEST_F(HumanoidTest, TheBodyIsASkinnedMeshOnTheSkeletonsBones) {
  SceneObject& root = buildHumanoid(world, &stage);
  const Animator& animator = *root.getComponent<Animator>();
  Transform* body = root.transform().find("Body");
  ASSERT_NE(body, nullptr);
  const auto* renderer = body->sceneObject().getComponent<SkinnedMeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_EQ(renderer->bones().size(), static_cast<std::size_t>(kHumanBoneCount));
  for (int i = 0; i < kHumanBoneCount; ++i) {
    // The order matters as much as the contents, because weights and bind poses refer to bones by
    // their place in this list.
    EXPECT_EQ(renderer->bones()[static_cast<std::size_t>(i)].get(),
              animator.getBoneTransform(static_cast<B>(i)));
  }
  EXPECT_EQ(renderer->rootBone(), animator.getBoneTransform(B::Hips));
  const Mesh* mesh = renderer->sharedMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->boneWeights().size(), mesh->vertices().size());
  EXPECT_EQ(mesh->bindposes().size(), static_cast<std::size_t>(kHumanBoneCount));
  // Soles to the top of the head.
  EXPECT_NEAR(mesh->bounds().min().y, 0.0f, 0.01f);
  // No settings were passed, so this is the default height. The mesh has to reach it within a
  // centimetre, although the head bone itself sits lower.
  EXPECT_NEAR(mesh->bounds().max().y, 1.75f, 0.01f);
  ASSERT_NE(renderer->sharedMaterial(), nullptr);
  EXPECT_EQ(renderer->sharedMaterial()->name(), "Humanoid Skin");
}

TEST_F(HumanoidTest, AGivenMaterialIsUsedAndTheBodyCanBeLeftOut) {
  Material& own = world.createAsset<Material>(world.service<Shaders>().find("Unlit/Color"));
  HumanoidSettings withMaterial;
  withMaterial.material = own;
  SceneObject& a = buildHumanoid(world, nullptr, withMaterial);
  // Compares addresses: the renderer must use the very material it was given, not a copy of it.
  EXPECT_EQ(a.getComponentInChildren<SkinnedMeshRenderer>()->sharedMaterial(), &own);

  HumanoidSettings bare;
  bare.body = false;
  SceneObject& b = buildHumanoid(world, nullptr, bare);
  // Both are checked so that neither a renderer elsewhere in the figure nor an empty body object
  // is left behind.
  EXPECT_EQ(b.getComponentInChildren<SkinnedMeshRenderer>(), nullptr);
  EXPECT_EQ(b.transform().find("Body"), nullptr);
}

TEST_F(HumanoidTest, ACopyAnimatesItsOwnBones) {
  SceneObject& original = buildHumanoid(world, nullptr);
  SceneObject& copy = world.instantiate(original);
  const Animator& a = *original.getComponent<Animator>();
  const Animator& c = *copy.getComponent<Animator>();
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const Transform* bone = c.getBoneTransform(static_cast<B>(i));
    ASSERT_NE(bone, nullptr);
    // The copied Animator must refer to the copy's bones. If it kept the original's, animating the
    // copy would move the original figure instead.
    EXPECT_NE(bone, a.getBoneTransform(static_cast<B>(i)));
    EXPECT_TRUE(bone->isChildOf(copy.transform()));
  }
  const auto* renderer = copy.getComponentInChildren<SkinnedMeshRenderer>();
  // The renderer holds bone references of its own, apart from the Animator's, so they have to be
  // redirected to the copy as well.
  EXPECT_EQ(renderer->rootBone(), c.getBoneTransform(B::Hips));
}

}  // namespace
}  // namespace engine::test
