// The breathing scene: paced breathing with its two cues in front of the user, and palming:
// six seconds of the palms held over the eyes load the first scene of the build list.
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildBreathingScene(engine::World& world);

}  // namespace scenes
