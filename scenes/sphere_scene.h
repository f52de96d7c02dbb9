// The energy-sphere scene: the user holds the palms facing each other, makes a sphere between
// them and squeezes it brighter step by step; a panel beside the hands shows the phase, the
// steps, the brightness and the distance.
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildSphereScene(engine::World& world);

}  // namespace scenes
