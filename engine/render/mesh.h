// A mesh as the renderer sees it: the shared CPU geometry plus the slot where the GPU back end
// keeps its buffers, rebuilt when the geometry's version changes.
#pragma once

#include <memory>

#include "engine/geometry/mesh_geometry.h"
#include "engine/render/backend_resource.h"

namespace engine {

class Mesh : public MeshGeometry {
 public:
  Mesh() = default;
  // Geometry and settings; not the back end's copy.
  Mesh(const Mesh& other);
  ~Mesh() override;

  BackendResource* backendResource() const { return backend_.get(); }
  void setBackendResource(std::unique_ptr<BackendResource> resource) {
    backend_ = std::move(resource);
  }

 private:
  std::unique_ptr<BackendResource> backend_;
};

}  // namespace engine
