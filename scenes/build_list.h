// The scenes of the build list, in index order, each built by its own builder.
#pragma once

#include "engine/core/scene_manager.h"

namespace scenes {

void registerBuildList(engine::SceneManager& scenes);

}  // namespace scenes
