// The components of one type on an object and its descendants, for components that walk them
// every frame: the walk is repeated only after the world's hierarchy changed (an object moved to
// another parent, turned active or inactive, gained or lost a component), so the answer is
// always the one a fresh lookup would give, in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

template <class T>
class ComponentsInChildren {
 public:
  const std::vector<T*>& of(const SceneObject& root, bool includeInactive = false) {
    const std::uint64_t version = root.world().hierarchyVersion();
    if (version != version_ || &root != root_ || includeInactive != includeInactive_) {
      found_.clear();
      root.getComponentsInChildren(found_, includeInactive);
      version_ = version;
      root_ = &root;
      includeInactive_ = includeInactive;
    }
    return found_;
  }
  // The first of them, or null.
  T* firstOf(const SceneObject& root, bool includeInactive = false) {
    const std::vector<T*>& all = of(root, includeInactive);
    return all.empty() ? nullptr : all.front();
  }

 private:
  std::vector<T*> found_;
  const SceneObject* root_ = nullptr;
  bool includeInactive_ = false;
  std::uint64_t version_ = 0;  // the world's version found_ belongs to; none yet
};

}  // namespace engine
