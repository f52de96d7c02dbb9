/*
 * Holds the build list and records a load request as an index, building nothing here; a later
 * valid request replaces it.
 */
#include "engine/core/scene_manager.h"

namespace engine {

int SceneManager::addScene(std::string name, Builder builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
  return sceneCount() - 1;
}

int SceneManager::indexOf(std::string_view name) const {
  for (int i = 0; i < sceneCount(); ++i) {
    if (scenes_[static_cast<std::size_t>(i)].name == name) return i;
  }
  return -1;
}

bool SceneManager::loadScene(int index) {
  if (index < 0 || index >= sceneCount()) return false;
  pending_ = index;
  return true;
}

// An unknown name becomes −1, which is refused, keeping any earlier request.
bool SceneManager::loadScene(std::string_view name) { return loadScene(indexOf(name)); }

}  // namespace engine
