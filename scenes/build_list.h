// The scenes of the build list, in index order, each built by its own builder, with a line on
// what it shows for the player's help.
#pragma once

#include <vector>

#include "engine/core/scene_manager.h"

namespace scenes {

struct SceneEntry {
  const char* name;
  const char* about;  // one line for `mindful --help`
  engine::SceneManager::Builder build;
};

const std::vector<SceneEntry>& buildList();

// Registers every entry; each scene starts its run afresh (see RunReport) when it is loaded.
void registerBuildList(engine::SceneManager& scenes);

}  // namespace scenes
