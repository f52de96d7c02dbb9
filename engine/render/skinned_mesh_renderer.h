// Draws a mesh deformed by a bone hierarchy. Skinning itself happens in the GPU back end; here
// the renderer holds the mesh and bones and can bake the current pose into a mesh.
#pragma once

#include <vector>

#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  SkinnedMeshRenderer() = default;
  SkinnedMeshRenderer(const SkinnedMeshRenderer& other) = default;

  Mesh* sharedMesh() const { return mesh_.get(); }
  void setSharedMesh(Ref<Mesh> mesh) { mesh_ = std::move(mesh); }
  const std::vector<Ref<Transform>>& bones() const { return bones_; }
  void setBones(std::vector<Ref<Transform>> bones) { bones_ = std::move(bones); }
  Transform* rootBone() const { return rootBone_.get(); }
  void setRootBone(Ref<Transform> bone) { rootBone_ = std::move(bone); }
  bool updateWhenOffscreen() const { return updateWhenOffscreen_; }
  void setUpdateWhenOffscreen(bool on) { updateWhenOffscreen_ = on; }

  // Writes the current pose into target; with no bone deformation that is the mesh itself.
  void bakeMesh(Mesh& target) const;

 protected:
  bool drawableBounds(Bounds& out, bool& worldSpace) const override;

 private:
  Ref<Mesh> mesh_;
  std::vector<Ref<Transform>> bones_;
  Ref<Transform> rootBone_;
  bool updateWhenOffscreen_ = false;
};

}  // namespace engine
