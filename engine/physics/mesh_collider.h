// A static triangle mesh, rebuilt when the mesh is edited. On a rigid body it moves with the
// body but does not shape the body's own motion.
#pragma once

#include "engine/core/object.h"
#include "engine/geometry/mesh_geometry.h"
#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  MeshCollider() = default;
  MeshCollider(const MeshCollider&) = default;

  const Ref<MeshGeometry>& sharedMesh() const { return mesh_; }
  void setSharedMesh(Ref<MeshGeometry> mesh);

  ColliderShape shapeDescription() const override;

 private:
  Ref<MeshGeometry> mesh_;
};

}  // namespace engine
