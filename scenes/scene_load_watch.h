// For scenes whose arc ends by loading another scene (palming returns to the first scene, a
// menu button loads its choice): the scene that is then built is reported on the run's
// timeline, and the run ends after the frame of the load. The scene being left keeps its trace:
// the loaded scene writes none.
#pragma once

#include <string>

namespace engine {
class World;
}

namespace scenes {

class SceneLoadWatch {
 public:
  explicit SceneLoadWatch(engine::World& world) : world_(world) {}

  // The next scene built ends the run.
  void endRunOnLoad();
  bool armed() const { return armed_; }
  // Called by the build list once a scene is built.
  void sceneBuilt(int index);

  // The last scene reported, and when ("" and -1 before any).
  const std::string& loadedScene() const { return loaded_; }
  double loadedAt() const { return loadedAt_; }

 private:
  engine::World& world_;
  bool armed_ = false;
  std::string loaded_;
  double loadedAt_ = -1;
};

}  // namespace scenes
