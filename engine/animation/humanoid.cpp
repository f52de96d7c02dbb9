/*
 * Builds a humanoid out of scene objects, with an optional skinned body. Rest positions come from
 * fixed proportions scaled by the height; the builder turns them into parent-relative offsets,
 * creates one object per bone and registers each with the animator. That bone table is then the
 * shared source for later bones' parents, the body mesh and the renderer's bone list, so the
 * skeleton must be complete before the body is made.
 */
#include "engine/animation/humanoid.h"

#include "engine/animation/animator.h"
#include "engine/animation/humanoid_body.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

Vector3 humanoidRestPosition(HumanBodyBones bone, float height) {
  using B = HumanBodyBones;
  // The left side, in units of the height; the right side mirrors it.
  const Vector3 upperArm{-0.12f, 0.81f, 0.0f};
  // Normalizing makes 0.186 the true upper arm length whatever the slope; the elbow lands near
  // (-0.173, 0.632, 0).
  const Vector3 elbow = upperArm + Vector3{-0.30f, -1.0f, 0.0f}.normalized() * 0.186f;
  // The forward z part gives the arm a slight bend at the elbow.
  const Vector3 wrist = elbow + Vector3{-0.25f, -1.0f, 0.30f}.normalized() * 0.146f;
  Vector3 p;
  bool mirrored = false;
  switch (bone) {
    case B::Hips:
      p = {0.0f, 0.53f, 0.0f};
      break;
    case B::Spine:
      p = {0.0f, 0.60f, 0.0f};
      break;
    case B::Chest:
      p = {0.0f, 0.70f, 0.0f};
      break;
    case B::Neck:
      p = {0.0f, 0.83f, 0.0f};
      break;
    case B::Head:
      p = {0.0f, 0.87f, 0.0f};
      break;
    case B::RightShoulder:
      mirrored = true;
      // Right-side cases only set the flag, then share the left side's numbers, so both sides stay
      // symmetric.
      [[fallthrough]];
    case B::LeftShoulder:
      p = {-0.02f, 0.81f, 0.0f};
      break;
    case B::RightUpperArm:
      mirrored = true;
      [[fallthrough]];
    case B::LeftUpperArm:
      p = upperArm;
      break;
    case B::RightLowerArm:
      mirrored = true;
      [[fallthrough]];
    case B::LeftLowerArm:
      p = elbow;
      break;
    case B::RightHand:
      mirrored = true;
      [[fallthrough]];
    case B::LeftHand:
      p = wrist;
      break;
    case B::RightUpperLeg:
      mirrored = true;
      [[fallthrough]];
    case B::LeftUpperLeg:
      p = {-0.055f, 0.50f, 0.0f};
      break;
    case B::RightLowerLeg:
      mirrored = true;
      [[fallthrough]];
    case B::LeftLowerLeg:
      // The small z puts the knee just ahead of the line from hip to ankle, so the leg is not
      // perfectly straight.
      p = {-0.055f, 0.275f, 0.005f};
      break;
    case B::RightFoot:
      mirrored = true;
      [[fallthrough]];
    case B::LeftFoot:
      p = {-0.055f, 0.04f, 0.0f};
      break;
    case B::RightToes:
      mirrored = true;
      [[fallthrough]];
    case B::LeftToes:
      p = {-0.055f, 0.026f, 0.095f};
      break;
    case B::LastBone:
      break;
  }
  if (mirrored) p.x = -p.x;
  return p * height;
}

SceneObject& buildHumanoid(World& world, Transform* parent, const HumanoidSettings& settings) {
  SceneObject& root = world.createObject(settings.name, parent);
  Animator& animator = root.addComponent<Animator>();
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const auto bone = static_cast<HumanBodyBones>(i);
    const HumanBodyBones up = humanBoneParent(bone);
    // Relies on parents having lower enum values: the parent was registered in an earlier turn of
    // this loop.
    Transform* above =
        up == HumanBodyBones::LastBone ? &root.transform() : animator.getBoneTransform(up);
    // Subtracting root-space positions gives a valid local offset because no bone is rotated here.
    // At height 2 the spine gets 1.20 - 1.06 = 0.14 above the hips.
    const Vector3 offset = up == HumanBodyBones::LastBone
                               ? humanoidRestPosition(bone, settings.height)
                               : humanoidRestPosition(bone, settings.height) -
                                     humanoidRestPosition(up, settings.height);
    Transform& t = world.createObject(std::string(humanBoneName(bone)), above).transform();
    t.setLocalPosition(offset);
    animator.setBoneTransform(bone, &t);
  }
  if (!settings.body) return root;

  // Sits under the root, not under a bone, so turning a bone does not move this object's own
  // transform.
  SceneObject& body = world.createObject("Body", &root.transform());
  Mesh& mesh =
      createHumanoidBodyMesh(world, animator, body.transform(), settings.height, settings.segments);
  auto& renderer = body.addComponent<SkinnedMeshRenderer>();
  renderer.setSharedMesh(mesh);
  std::vector<Ref<Transform>> bones;
  // Entry i is the bone with enum value i; changing the order would change which bone a skin index
  // selects.
  bones.reserve(static_cast<std::size_t>(kHumanBoneCount));
  for (int i = 0; i < kHumanBoneCount; ++i) {
    bones.emplace_back(animator.getBoneTransform(static_cast<HumanBodyBones>(i)));
  }
  renderer.setBones(std::move(bones));
  renderer.setRootBone(animator.getBoneTransform(HumanBodyBones::Hips));
  Ref<Material> material = settings.material;
  // A supplied material is used as it is, and settings.color then has no effect here; otherwise
  // each call creates its own material.
  if (!material) {
    Material& made = world.createAsset<Material>(world.service<Shaders>().find("Mindful/Lit"));
    made.setName(settings.name + " Skin");
    made.setColor(settings.color);
    material = made;
  }
  renderer.setSharedMaterial(material);
  return root;
}

}  // namespace engine
