/*
 * Keeps a reference to a shared mesh and describes it by raw pointer, so a description must not
 * outlive that reference.
 */
#include "engine/physics/mesh_collider.h"

namespace engine {

void MeshCollider::setSharedMesh(Ref<MeshGeometry> mesh) {
  mesh_ = std::move(mesh);
  shapeChanged();
}

ColliderShape MeshCollider::shapeDescription() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  s.mesh = mesh_.get();
  return s;
}

}  // namespace engine
