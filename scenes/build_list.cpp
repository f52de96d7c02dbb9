#include "scenes/build_list.h"

#include "engine/core/world.h"
#include "scenes/avatar_scene.h"
#include "scenes/chakra_scene.h"
#include "scenes/empty_scene.h"
#include "scenes/portal_scene.h"
#include "scenes/run_report.h"
#include "scenes/showcase_scene.h"

namespace scenes {

const std::vector<SceneEntry>& buildList() {
  static const std::vector<SceneEntry> entries = {
      {"portal", "the ceiling portal visit: pump the portal open, the creature, the chakras",
       buildPortalScene},
      {"empty", "an empty scene with the user's rig", buildEmptyScene},
      {"chakra", "the chakra level: chant the seed syllables (--mic FILE.wav)", buildChakraScene},
      {"avatar",
       "two avatars copy the user: a head-driven walker, an IK body that steps its feet and poses "
       "its hands",
       buildAvatarScene},
      {"showcase",
       "panels, motion utilities and effects: fading panel, rotators, rain, ink edges, "
       "watercolour floor, sky on Q/E, rocks",
       buildShowcaseScene},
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
