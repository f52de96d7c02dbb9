/*
 * Hands out the filter's private mesh copy on demand and destroys the copies it made when the
 * component goes away.
 */
#include "engine/render/mesh_filter.h"

#include "engine/core/world.h"

namespace engine {

MeshFilter::MeshFilter() { Component::onRenderImage(nullptr, nullptr); }

// The new filter's instances_ starts empty, so a shared instance is still destroyed by the filter
// that made it.
MeshFilter::MeshFilter(const MeshFilter& other) : Component(other), shared_(other.shared_) {}

Mesh* MeshFilter::mesh() {
  // After setSharedMesh the next call builds another copy while earlier ones stay listed; pointing
  // shared_ back at one reuses it.
  for (const auto& instance : instances_) {
    if (instance && shared_ == instance) return instance.get();
  }
  Mesh* copy = nullptr;
  if (Mesh* source = shared_.get()) {
    copy = &world().createAsset<Mesh>(*source);
    copy->setName(source->name() + " (Instance)");
  } else {
    copy = &world().createAsset<Mesh>();
  }
  instances_.emplace_back(copy);
  shared_ = copy;
  return copy;
}

void MeshFilter::onDestroy() {
  for (const auto& instance : instances_) {
    if (Mesh* m = instance.get()) world().destroyImmediate(*m);
  }
  instances_.clear();
}

}  // namespace engine
