/*
 * Holds the table of scenes and hands it to the scene manager, giving it a wrapped builder for
 * each entry. Loading a scene runs that wrapper, which resets the run, fills the world and then
 * tells SceneLoadWatch which index is active. A new scene needs its header included and an entry
 * in the table; registration picks it up from there.
 */
#include "scenes/build_list.h"

#include "engine/core/world.h"
#include "scenes/avatar_scene.h"
#include "scenes/breathing_scene.h"
#include "scenes/chakra_scene.h"
#include "scenes/demo_scene.h"
#include "scenes/empty_scene.h"
#include "scenes/flight_scene.h"
#include "scenes/hands_scene.h"
#include "scenes/lab_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/portal_scene.h"
#include "scenes/pump_scene.h"
#include "scenes/run_report.h"
#include "scenes/scene_load_watch.h"
#include "scenes/showcase_scene.h"
#include "scenes/sphere_scene.h"
#include "scenes/tunnel_scene.h"
#include "scenes/voice_samples_scene.h"

namespace scenes {

const std::vector<SceneEntry>& buildList() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The position in the list is the build index: an entry moved or inserted shifts others,
  // and palming in the breathing scene relies on the portal being first.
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
      {"breathing", "paced breathing with its cues; six seconds of palming return to the portal",
       buildBreathingScene},
      {"hands", "the hand-distance exercise: each hand brightens as it comes near the eyes",
       buildHandsScene},
      {"hands-sphere", "the hand-distance exercise: a sphere between the hands grows with them",
       buildHandsSphereScene},
      {"sphere", "the energy sphere: make a sphere between the palms and squeeze it brighter",
       buildSphereScene},
      {"menu", "a hub of gaze buttons: dwell on one for three seconds to load its scene",
       buildMenuScene},
      {"flight", "arm-steered flight after its narration, slow in the zones and free beyond",
       buildFlightScene},
      {"tunnel", "the tunnel of light: fly by the arms to the meadow, where a figure appears",
       buildTunnelScene},
      {"avatar", "two avatars copy the user: a head-driven walker, an IK body stepping its feet",
       buildAvatarScene},
      {"showcase", "panels, motion utilities and effects: rain, ink edges, sky on Q/E, rocks",
       buildShowcaseScene},
      {"lab", "the portal lab: roll, fire and walk through a portal pair, shoot portals to walls",
       buildLabScene},
  };
  return entries;
}

void registerBuildList(engine::SceneManager& scenes) {
  for (const SceneEntry& e : buildList()) {
    // The builder is copied into the lambda, which runs long after this loop is over.
    scenes.addScene(e.name, [build = e.build](engine::World& world) {
      // Restarted before the builder runs, because builders write their own settings into
      // RunReport, such as naturalSeconds = 30 for the avatars; a restart afterwards could undo
      // them.
      world.service<RunReport>().restart();
      build(world);
      world.service<SceneLoadWatch>().sceneBuilt(world.scenes().activeSceneIndex());
    });
  }
}

}  // namespace scenes
