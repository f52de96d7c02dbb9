#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

void SkinnedMeshRenderer::bakeMesh(Mesh& target) const {
  if (const Mesh* source = mesh_.get()) {
    target.copyFrom(*source);
  } else {
    target.clear();
  }
}

bool SkinnedMeshRenderer::drawableBounds(Bounds& out, bool& worldSpace) const {
  const Mesh* m = mesh_.get();
  if (!m || m->vertexCount() == 0) return false;
  out = m->bounds();
  worldSpace = false;
  return true;
}

}  // namespace engine
