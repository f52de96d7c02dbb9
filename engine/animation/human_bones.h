// The bones of a humanoid skeleton and the limb goals its inverse-kinematics pass reaches for.
// Bones are listed parents first, so building a skeleton in this order always finds the parent.
#pragma once

#include <array>
#include <string_view>

namespace engine {

enum class HumanBodyBones {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LeftShoulder,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightShoulder,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  LeftToes,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  RightToes,
  LastBone,
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

constexpr int boneIndex(HumanBodyBones bone) { return static_cast<int>(bone); }

namespace detail {
struct HumanBoneInfo {
  std::string_view name;
  HumanBodyBones parent;  // LastBone for the hips, whose parent is the skeleton's root object
};
inline constexpr std::array<HumanBoneInfo, kHumanBoneCount> kHumanBones{{
    {"Hips", HumanBodyBones::LastBone},
    {"Spine", HumanBodyBones::Hips},
    {"Chest", HumanBodyBones::Spine},
    {"Neck", HumanBodyBones::Chest},
    {"Head", HumanBodyBones::Neck},
    {"LeftShoulder", HumanBodyBones::Chest},
    {"LeftUpperArm", HumanBodyBones::LeftShoulder},
    {"LeftLowerArm", HumanBodyBones::LeftUpperArm},
    {"LeftHand", HumanBodyBones::LeftLowerArm},
    {"RightShoulder", HumanBodyBones::Chest},
    {"RightUpperArm", HumanBodyBones::RightShoulder},
    {"RightLowerArm", HumanBodyBones::RightUpperArm},
    {"RightHand", HumanBodyBones::RightLowerArm},
    {"LeftUpperLeg", HumanBodyBones::Hips},
    {"LeftLowerLeg", HumanBodyBones::LeftUpperLeg},
    {"LeftFoot", HumanBodyBones::LeftLowerLeg},
    {"LeftToes", HumanBodyBones::LeftFoot},
    {"RightUpperLeg", HumanBodyBones::Hips},
    {"RightLowerLeg", HumanBodyBones::RightUpperLeg},
    {"RightFoot", HumanBodyBones::RightLowerLeg},
    {"RightToes", HumanBodyBones::RightFoot},
}};
}  // namespace detail

constexpr std::string_view humanBoneName(HumanBodyBones bone) {
  return detail::kHumanBones[static_cast<std::size_t>(boneIndex(bone))].name;
}
// LastBone for the hips.
constexpr HumanBodyBones humanBoneParent(HumanBodyBones bone) {
  return detail::kHumanBones[static_cast<std::size_t>(boneIndex(bone))].parent;
}

// The ends of the four limbs that inverse kinematics places.
enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

inline constexpr int kIKGoalCount = 4;

// Upper, lower and end bone of a goal's limb.
struct LimbBones {
  HumanBodyBones upper, lower, end;
};

constexpr LimbBones limbBones(AvatarIKGoal goal) {
  switch (goal) {
    case AvatarIKGoal::LeftFoot:
      return {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot};
    case AvatarIKGoal::RightFoot:
      return {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg,
              HumanBodyBones::RightFoot};
    case AvatarIKGoal::LeftHand:
      return {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand};
    case AvatarIKGoal::RightHand:
      break;
  }
  return {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand};
}

}  // namespace engine
