/*
 * Builds whole figures and one two-bone skeleton and checks the skinned mesh laid over them: how
 * vertices are weighted, where they go when bones move, and which way the triangles face. The
 * fixture makes a fresh figure for each test and hands out its mesh, renderer and bones. Bone
 * weights run parallel to the vertices, and the bone numbers in them are HumanBodyBones values, so
 * one index serves weights, bone list and bind poses. Most tests read the mesh in its rest pose;
 * the skinning test first compares that pose, then bends the elbow and compares again.
 */
#include "engine/animation/humanoid_body.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animation_test_support.h"
#include "engine/animation/humanoid.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine::test {
namespace {

using B = HumanBodyBones;

// Adds up all four slots instead of stopping at the first match, so a bone listed twice still
// gives its full share. A bone that is not listed gives 0.
float weightOn(const BoneWeight& w, B bone) {
  float sum = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    if (w.bones[k] == boneIndex(bone)) sum += w.weights[k];
  }
  return sum;
}

// A 1.75 m humanoid whose body is built in its rest pose.
class HumanoidBodyTest : public ::testing::Test {
 protected:
  HumanoidBodyTest() {
    // Filled in enum order, so bones[i] is the transform that bone number i in a BoneWeight refers
    // to. Skipping or reordering an entry would skin vertices with the wrong bone.
    for (int i = 0; i < kHumanBoneCount; ++i) {
      bones.push_back(animator.getBoneTransform(static_cast<B>(i)));
    }
  }
  Transform& bone(B b) const { return *animator.getBoneTransform(b); }

  // The members below are initialized in the order they are declared, and each reference is taken
  // from one above it. The world has to come first and the order has to stay.
  World world;
  SceneObject& root = buildHumanoid(world, nullptr);
  Animator& animator = *root.getComponent<Animator>();
  const SkinnedMeshRenderer& renderer = *root.getComponentInChildren<SkinnedMeshRenderer>();
  const Mesh& mesh = *renderer.sharedMesh();
  std::vector<const Transform*> bones;
};

TEST_F(HumanoidBodyTest, EveryVertexIsCarriedByWeightsThatAddUpToOne) {
  ASSERT_GT(mesh.vertexCount(), 1000);
  EXPECT_LE(mesh.vertexCount(), MeshGeometry::kMaxUInt16Vertices);
  // Holds the largest weight each bone has on a single vertex. It starts at 0, so a bone that
  // carries nothing fails the last check, and so does one that only ever shares, say with 0.7 at
  // best.
  std::vector<float> most(static_cast<std::size_t>(kHumanBoneCount), 0.0f);
  for (const BoneWeight& w : mesh.boneWeights()) {
    float sum = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      sum += w.weights[k];
      // An empty slot still counts in the sum, but its bone number is not checked because nothing
      // is moved by it.
      if (w.weights[k] <= 0) continue;
      ASSERT_GE(w.bones[k], 0);
      ASSERT_LT(w.bones[k], kHumanBoneCount);
      auto& m = most[static_cast<std::size_t>(w.bones[k])];
      m = std::max(m, w.weights[k]);
    }
    ASSERT_NEAR(sum, 1.0f, 1e-5f);
  }
  // Every bone moves some part of the body on its own.
  for (int i = 0; i < kHumanBoneCount; ++i) {
    EXPECT_FLOAT_EQ(most[static_cast<std::size_t>(i)], 1.0f) << humanBoneName(static_cast<B>(i));
  }
}

TEST_F(HumanoidBodyTest, VerticesAtAJointAreSharedByBothBonesAndMidBoneOnesAreNot) {
  const struct {
    B parent, child;
    bool longBone;  // long enough for its middle to lie outside both blend bands
  } joints[] = {
      {B::LeftUpperArm, B::LeftLowerArm, true},
      {B::RightLowerArm, B::RightHand, true},
      {B::LeftUpperLeg, B::LeftLowerLeg, true},
      {B::RightLowerLeg, B::RightFoot, true},
      {B::Chest, B::Neck, false},
      {B::Hips, B::Spine, false},
      {B::LeftShoulder, B::LeftUpperArm, false},
  };
  for (const auto& j : joints) {
    SCOPED_TRACE(std::string(humanBoneName(j.child)));
    const Vector3 joint = bone(j.child).position();
    // A bone reaches from its own joint to its child's joint, so the point halfway between the two
    // is the middle of the parent bone.
    const Vector3 middle = (bone(j.parent).position() + joint) / 2;
    bool shared = false;
    for (std::size_t v = 0; v < mesh.vertices().size(); ++v) {
      const BoneWeight& w = mesh.boneWeights()[v];
      // Mesh vertices are compared with world positions without conversion. This works only while
      // the figure stands unmoved at the world origin.
      const float toJoint = Vector3::distance(mesh.vertices()[v], joint);
      // With weights that add up to 1, a 0.6/0.4 vertex counts as shared and a 0.75/0.25 one does
      // not. One such vertex near the joint is enough.
      if (toJoint < 0.1f && weightOn(w, j.parent) > 0.3f && weightOn(w, j.child) > 0.3f) {
        shared = true;
      }
      // Close to the middle of the parent bone, on its own surface, only the parent moves it.
      if (j.longBone && Vector3::distance(mesh.vertices()[v], middle) < 0.04f &&
          weightOn(w, j.parent) > 0) {
        EXPECT_FLOAT_EQ(weightOn(w, j.parent), 1.0f);
      }
    }
    EXPECT_TRUE(shared);
  }
}

TEST_F(HumanoidBodyTest, SkinningPutsVerticesWhereTheBonesMovedThem) {
  // At rest the skinned body is the mesh itself.
  const Transform& space = renderer.transform();
  // Has to be taken before the pose changes below, since the positions follow the bones' current
  // transforms.
  std::vector<Vector3> skinned = skinnedPositions(mesh, bones);
  for (std::size_t v = 0; v < skinned.size(); ++v) {
    ASSERT_TRUE(near(skinned[v], space.transformPoint(mesh.vertices()[v]), 1e-4f));
  }

  // Bend the left elbow by 90 degrees and move the whole figure.
  root.transform().setPositionAndRotation({3, 0, 1}, Quaternion::angleAxis(90, Vector3::up()));
  Transform& elbow = bone(B::LeftLowerArm);
  elbow.setLocalRotation(Quaternion::angleAxis(-90, Vector3::right()));
  skinned = skinnedPositions(mesh, bones);
  // The counters show that each branch below was really reached; without them a mesh with no such
  // vertices would pass.
  int onForearm = 0, onChest = 0, blended = 0;
  for (std::size_t v = 0; v < skinned.size(); ++v) {
    const BoneWeight& w = mesh.boneWeights()[v];
    const Vector3 rest = mesh.vertices()[v];  // body space = root space at rest
    const float forearm = weightOn(w, B::LeftLowerArm);
    if (forearm == 1.0f) {
      // Carried rigidly about the elbow.
      const Vector3 elbowRest = humanoidRestPosition(B::LeftLowerArm, 1.75f);
      // Turns the offset from the elbow's rest point, then applies the root's placement. The
      // elbow's local rotation can be used as it is because bones have no rotation at rest. The
      // 1.75 must match the height the fixture's figure was built with.
      const Vector3 expected =
          root.transform().transformPoint(elbowRest + elbow.localRotation() * (rest - elbowRest));
      ASSERT_TRUE(near(skinned[v], expected, 1e-4f));
      ++onForearm;
    } else if (weightOn(w, B::Chest) == 1.0f) {
      // The chest is not below the elbow in the hierarchy, so only the root's move reaches it.
      ASSERT_TRUE(near(skinned[v], root.transform().transformPoint(rest), 1e-4f));
      ++onChest;
    } else if (forearm > 0.3f && weightOn(w, B::LeftUpperArm) > 0.3f) {
      // Shared at the elbow: between where each bone alone would take it.
      const Vector3 moved = skinned[v];
      const Vector3 still = root.transform().transformPoint(rest);
      // The upper arm was not turned, so `still` is where it alone would put the vertex. Being
      // more than 1 mm away from there shows that the forearm pulled on it.
      EXPECT_GT(Vector3::distance(moved, still), 1e-3f);
      ++blended;
    }
  }
  EXPECT_GT(onForearm, 50);
  EXPECT_GT(onChest, 50);
  EXPECT_GT(blended, 10);
  // The hand went with the forearm.
  for (std::size_t v = 0; v < skinned.size(); ++v) {
    // The hand has no rotation of its own here, so as a child of the forearm it follows the same
    // turn about the elbow.
    if (weightOn(mesh.boneWeights()[v], B::LeftHand) == 1.0f) {
      const Vector3 rest = mesh.vertices()[v];
      const Vector3 elbowRest = humanoidRestPosition(B::LeftLowerArm, 1.75f);
      ASSERT_TRUE(near(
          skinned[v],
          root.transform().transformPoint(elbowRest + elbow.localRotation() * (rest - elbowRest)),
          1e-4f));
    }
  }
}

TEST_F(HumanoidBodyTest, FacesAreWoundOutward) {
  // With cross(b − a, c − a) pointing out of every face, the enclosed volume comes out positive
  // (overlapping capsules count twice).
  double volume = 0;
  const auto& v = mesh.vertices();
  const auto& t = mesh.triangles();
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    // Signed volume of the tetrahedron between the origin and the face. Corners (1,0,0), (0,1,0),
    // (0,0,1) give +1/6, and swapping the last two gives -1/6, so a mesh wound inward would sum to
    // a negative volume.
    volume += Vector3::dot(v[t[i]], Vector3::cross(v[t[i + 1]], v[t[i + 2]])) / 6.0;
  }
  // In cubic metres: between 30 and 200 litres.
  EXPECT_GT(volume, 0.03);
  EXPECT_LT(volume, 0.2);
  EXPECT_EQ(mesh.normals().size(), v.size());
}

TEST(HumanoidBody, BonesTheSkeletonLacksGetNoVertices) {
  World world;
  SceneObject& root = world.createObject("Partial");
  Animator& animator = root.addComponent<Animator>();
  Transform& hips = world.createObject("Hips", &root.transform()).transform();
  hips.setLocalPosition({0, 1, 0});
  Transform& spine = world.createObject("Spine", &hips).transform();
  spine.setLocalPosition({0, 0.2f, 0});
  animator.setBoneTransform(B::Hips, &hips);
  animator.setBoneTransform(B::Spine, &spine);
  // Called directly, since buildHumanoid would supply the full set of bones. The two bones must be
  // registered and placed before this call.
  const Mesh& mesh = createHumanoidBodyMesh(world, animator, root.transform(), 1.75f);
  ASSERT_GT(mesh.vertexCount(), 0);
  for (const BoneWeight& w : mesh.boneWeights()) {
    EXPECT_FLOAT_EQ(weightOn(w, B::Hips) + weightOn(w, B::Spine), 1.0f);
  }
  // A bone without a transform keeps its slot in the array, filled with the identity, so the
  // numbers of the other bones do not shift.
  EXPECT_EQ(mesh.bindposes()[static_cast<std::size_t>(boneIndex(B::Head))], Matrix4x4::identity());
  // Slot 0 belongs to the hips. Its bind pose takes the hips' rest position to the bone's own
  // origin.
  EXPECT_TRUE(near(mesh.bindposes()[0].multiplyPoint3x4({0, 1, 0}), Vector3::zero()));
}

}  // namespace
}  // namespace engine::test
