#include "scenes/build_list.h"

#include "engine/core/world.h"
#include "scenes/chakra_scene.h"
#include "scenes/demo_scene.h"
#include "scenes/empty_scene.h"
#include "scenes/portal_scene.h"
#include "scenes/pump_scene.h"
#include "scenes/run_report.h"
#include "scenes/voice_samples_scene.h"

namespace scenes {

const std::vector<SceneEntry>& buildList() {
  static const std::vector<SceneEntry> entries = {
      {"portal", "the ceiling portal visit: pump the portal open, the creature, the chakras",
       buildPortalScene},
      {"empty", "an empty scene with the user's rig", buildEmptyScene},
      {"chakra", "the chakra level: chant the seed syllables (--mic FILE.wav)", buildChakraScene},
      {"demo", "the desktop portal demo: walk and jump, the mouse buttons place two portals",
       buildDemoScene},
      {"pump", "the hand pump: strokes of both hands fill an orb; a gaze pumps by itself",
       buildPumpScene},
      {"voice-samples", "a cube turned by voice: \"rotate up\", \"stop\"... (--mic FILE.wav)",
       buildVoiceSamplesScene},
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
