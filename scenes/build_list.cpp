#include "scenes/build_list.h"

#include "scenes/chakra_scene.h"
#include "scenes/empty_scene.h"
#include "scenes/portal_scene.h"

namespace scenes {

void registerBuildList(engine::SceneManager& scenes) {
  scenes.addScene("portal", buildPortalScene);
  scenes.addScene("empty", buildEmptyScene);
  scenes.addScene("chakra", buildChakraScene);
}

}  // namespace scenes
