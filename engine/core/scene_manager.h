// The build list of scenes, by index and name, and the request to load one at the end of the
// frame. Loading destroys every object of the old scene; static fields survive.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

class SceneManager {
 public:
  using Builder = std::function<void(World&)>;

  // Appends a scene to the build list and returns its index.
  int addScene(std::string name, Builder builder);
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  const std::string& sceneName(int index) const {
    return scenes_.at(static_cast<std::size_t>(index)).name;
  }
  // −1 when no scene has that name.
  int indexOf(std::string_view name) const;

  // Carried out at the end of the current frame; an unknown scene is reported and ignored.
  bool loadScene(int index);
  bool loadScene(std::string_view name);

  int activeSceneIndex() const { return active_; }
  int pendingLoad() const { return pending_; }

 private:
  friend class World;
  struct Entry {
    std::string name;
    Builder builder;
  };
  std::vector<Entry> scenes_;
  int active_ = -1;
  int pending_ = -1;
};

}  // namespace engine
