// Draws a mesh deformed by a bone hierarchy. The renderer works out the skin matrices the GPU
// back end blends (once per render step, for every camera of the frame), keeps world bounds that
// follow the bones, and bakes the current pose into a mesh on the CPU.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  SkinnedMeshRenderer() = default;
  // Mesh, bones and settings; not the cached pose.
  SkinnedMeshRenderer(const SkinnedMeshRenderer& other);

  // None draws nothing.
  Mesh* sharedMesh() const { return mesh_.get(); }
  void setSharedMesh(Ref<Mesh> mesh) { mesh_ = std::move(mesh); }
  // Bone i poses the vertices weighted to index i (and bind pose i of the mesh).
  const std::vector<Ref<Transform>>& bones() const { return bones_; }
  void setBones(std::vector<Ref<Transform>> bones) { bones_ = std::move(bones); }
  Transform* rootBone() const { return rootBone_.get(); }
  void setRootBone(Ref<Transform> bone) { rootBone_ = std::move(bone); }
  // Stored only: the bounds follow the bones whether the renderer is seen or not.
  bool updateWhenOffscreen() const { return updateWhenOffscreen_; }
  void setUpdateWhenOffscreen(bool on) { updateWhenOffscreen_ = on; }

  // One matrix per bind pose of the mesh: renderer world-to-local × bone local-to-world × bind
  // pose, taking a vertex from the mesh into the renderer's local space. A missing bone gives the
  // identity (its vertices keep their place in the mesh), as does a weight on an index without a
  // bind pose. Empty when the mesh has no bone weights or no bind poses: it draws as it is.
  // Worked out once per render step while the pipeline renders, on every call otherwise.
  std::span<const Matrix4x4> skinMatrices() const;

  // The current shape into target, with uv, colours and submeshes; the baked mesh has no bone
  // weights. With useScale the vertices are in the renderer's local space, so a mesh renderer on
  // a transform like this one shows the same shape; without, they are relative to the renderer's
  // position and rotation only, its scale baked into them. No mesh: target is cleared.
  void bakeMesh(Mesh& target, bool useScale = false) const;

 protected:
  // In world space: each bone's bind-space box around the vertices it moves, posed by the bone.
  bool drawableBounds(Bounds& out, bool& worldSpace) const override;

 private:
  // What the pose-independent parts of the bounds need, per mesh and version.
  struct BoneBox {
    Vector3 min, max;
    bool used = false;
  };
  void refreshBoneBoxes(const Mesh& mesh) const;
  void computeSkin(const Mesh& mesh, std::vector<Matrix4x4>& out) const;
  bool computeBounds(const Mesh& mesh, Bounds& out) const;

  Ref<Mesh> mesh_;
  std::vector<Ref<Transform>> bones_;
  Ref<Transform> rootBone_;
  bool updateWhenOffscreen_ = false;

  mutable std::vector<Matrix4x4> skin_;
  mutable std::int64_t skinStep_ = -1;
  mutable int skinMesh_ = 0;
  mutable Bounds bounds_;
  mutable bool boundsValid_ = false;
  mutable std::int64_t boundsStep_ = -1;
  mutable int boundsMesh_ = 0;
  mutable std::vector<BoneBox> boneBoxes_;
  // Some weight names an index without a bind pose: those vertices stay where the mesh has them.
  mutable bool unboundWeights_ = false;
  mutable int boxesMesh_ = 0;
  mutable std::uint64_t boxesVersion_ = 0;
  // Bake scratch, kept for its capacity.
  mutable std::vector<Matrix4x4> bakeSkin_, bakeNormals_;
};

}  // namespace engine
