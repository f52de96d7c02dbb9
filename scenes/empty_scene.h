// A scene with a single camera object and nothing else: the player's smoke test.
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildEmptyScene(engine::World& world);

}  // namespace scenes
