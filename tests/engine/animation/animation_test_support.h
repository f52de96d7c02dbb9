// What the animation tests share: tolerant comparisons, a component whose inverse-kinematics
// callback runs a test's code, and skinning on the CPU as the GPU back end does it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/geometry/mesh_geometry.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine::test {

inline constexpr float kFrame = 1.0f / 72.0f;

inline ::testing::AssertionResult near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  const float d = Vector3::distance(actual, expected);
  if (d < tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual.toString() << " is " << d << " from " << expected.toString();
}

// Same orientation within `degrees`.
inline ::testing::AssertionResult near(Quaternion actual, Quaternion expected,
                                       float degrees = 0.05f) {
  const float angle = Quaternion::angle(actual, expected);
  if (angle < degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "orientations differ by " << angle << " degrees";
}

// Runs `onIK` in the animator's inverse-kinematics callback.
class IKHook : public Component {
 public:
  std::function<void(Animator&, int)> onIK;

  void onAnimatorIK(int layer) override {
    Animator* animator = getComponent<Animator>();
    if (onIK && animator) onIK(*animator, layer);
  }
};

// World positions of the mesh's vertices with the bones where they are now: each vertex is
// carried by its bones' current local-to-world matrices times their bind poses, by weight.
inline std::vector<Vector3> skinnedPositions(const MeshGeometry& mesh,
                                             const std::vector<const Transform*>& bones) {
  std::vector<Matrix4x4> skin(bones.size(), Matrix4x4::zero());
  for (std::size_t i = 0; i < bones.size(); ++i) {
    if (bones[i] != nullptr) skin[i] = bones[i]->localToWorldMatrix() * mesh.bindposes()[i];
  }
  std::vector<Vector3> out;
  out.reserve(mesh.vertices().size());
  for (std::size_t v = 0; v < mesh.vertices().size(); ++v) {
    const BoneWeight& w = mesh.boneWeights()[v];
    Vector3 p;
    for (int k = 0; k < 4; ++k) {
      const auto slot = static_cast<std::size_t>(k);
      if (w.weights[slot] <= 0) continue;
      p += skin[static_cast<std::size_t>(w.bones[slot])].multiplyPoint3x4(mesh.vertices()[v]) *
           w.weights[slot];
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace engine::test
