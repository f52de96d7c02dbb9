// The slot where a GPU back end keeps its own state for an engine resource (buffers, textures,
// programs). The engine never looks inside; dropping the slot frees whatever the back end put
// there.
#pragma once

namespace engine {

class BackendResource {
 public:
  BackendResource() = default;
  BackendResource(const BackendResource&) = delete;
  BackendResource& operator=(const BackendResource&) = delete;
  virtual ~BackendResource() = default;
};

}  // namespace engine
