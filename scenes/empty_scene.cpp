/*
 * Creates one object tagged as the main camera and gives it a FrameTrace component.
 */
#include "scenes/empty_scene.h"

#include "engine/core/world.h"
#include "scenes/frame_trace.h"

namespace scenes {

void buildEmptyScene(engine::World& world) {
  engine::SceneObject& camera = world.createObject("Main Camera");
  camera.setTag("MainCamera");
  camera.addComponent<FrameTrace>();
}

}  // namespace scenes
