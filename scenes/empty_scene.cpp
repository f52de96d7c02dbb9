#include "scenes/empty_scene.h"

#include "engine/core/world.h"

namespace scenes {

void buildEmptyScene(engine::World& world) {
  engine::SceneObject& camera = world.createObject("Main Camera");
  camera.setTag("MainCamera");
}

}  // namespace scenes
