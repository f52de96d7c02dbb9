// Brings the headset runtime up on the scene's first frame (and down when the scene goes), for
// scenes that keep the engine log on. Starting on the first frame rather than at creation means
// the first tracked pose arrives in the second frame, after the first frame's callbacks (a
// recentre among them) have run.
#pragma once

#include "engine/core/component.h"

namespace scenes {

class HeadsetStart : public engine::Component {
 protected:
  void start() override;
  void onDestroy() override;
};

}  // namespace scenes
