/*
 * Makes the next scene build end the run: arming closes the trace first, then the first build
 * reported disarms the watch, records the scene and prints it.
 */
#include "scenes/scene_load_watch.h"

#include <cstdio>
#include <ostream>

#include "engine/core/world.h"
#include "scenes/run_report.h"

namespace scenes {

void SceneLoadWatch::endRunOnLoad() {
  armed_ = true;
  world_.service<RunReport>().closeTrace();
}

void SceneLoadWatch::sceneBuilt(int index) {
  // Builds reported while unarmed change nothing.
  if (!armed_) return;
  armed_ = false;
  loaded_ = world_.scenes().sceneName(index);
  loadedAt_ = world_.time().timeAsDouble();
  auto& run = world_.service<RunReport>();
  if (std::ostream* out = run.out) {
    char line[160];
    std::snprintf(line, sizeof line, "%8.2f s  scene '%s' (build index %d) is loaded\n", loadedAt_,
                  loaded_.c_str(), index);
    *out << line;
  }
  run.endRun();
}

}  // namespace scenes
