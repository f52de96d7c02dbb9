// The hand-distance exercise on the user's tracked hands: `hands` brightens each hand as it
// comes closer to the eyes, with a sound that grows with the mean brightness (scenario 0);
// `hands-sphere` keeps a sphere between the hands that grows with their distance (scenario 1).
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildHandsScene(engine::World& world);
void buildHandsSphereScene(engine::World& world);

}  // namespace scenes
