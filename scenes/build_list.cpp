#include "scenes/build_list.h"

#include "engine/core/world.h"
#include "scenes/chakra_scene.h"
#include "scenes/empty_scene.h"
#include "scenes/lab_scene.h"
#include "scenes/portal_scene.h"
#include "scenes/run_report.h"

namespace scenes {

const std::vector<SceneEntry>& buildList() {
  static const std::vector<SceneEntry> entries = {
      {"portal", "the ceiling portal visit: pump the portal open, the creature, the chakras",
       buildPortalScene},
      {"empty", "an empty scene with the user's rig", buildEmptyScene},
      {"chakra", "the chakra level: chant the seed syllables (--mic FILE.wav)", buildChakraScene},
      {"lab", "the portal lab: roll, fire and walk through a portal pair, shoot portals to walls",
       buildLabScene},
  };
  return entries;
}

void registerBuildList(engine::SceneManager& scenes) {
  for (const SceneEntry& e : buildList()) {
    scenes.addScene(e.name, [build = e.build](engine::World& world) {
      world.service<RunReport>().restart();
      build(world);
    });
  }
}

}  // namespace scenes
