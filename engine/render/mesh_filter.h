// Holds the mesh a MeshRenderer on the same object draws.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshFilter : public Component {
 public:
  MeshFilter();
  MeshFilter(const MeshFilter& other);  // shares the mesh; never copies an instance

  Mesh* sharedMesh() const { return shared_.get(); }
  void setSharedMesh(Ref<Mesh> mesh) { shared_ = std::move(mesh); }
  // This filter's own copy of the shared mesh (an empty mesh without one), made on first access
  // and from then on also the shared mesh; destroyed with the filter.
  Mesh* mesh();

 protected:
  void onDestroy() override;

 private:
  Ref<Mesh> shared_;
  std::vector<Ref<Mesh>> instances_;  // made by mesh(), destroyed with this filter
};

}  // namespace engine
