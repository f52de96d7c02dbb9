#include "scenes/build_list.h"

#include "scenes/empty_scene.h"

namespace scenes {

void registerBuildList(engine::SceneManager& scenes) {
  scenes.addScene("empty", buildEmptyScene);
}

}  // namespace scenes
