// The zone-limited flight: after its narration the user flies by arm posture over an open plain,
// slowly within the two zones marked on the ground (the inner and the outer volume), freely
// beyond them; the avatar's body appears when the flight starts.
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildFlightScene(engine::World& world);

}  // namespace scenes
