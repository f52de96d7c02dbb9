// The ceiling portal scene: the camera rig with both tracked hands and their lasers, the
// start-up component, the room loader and its templates, the portal with its surface, the
// portal controller, seven chakra markers, the comets and the visiting creature.
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildPortalScene(engine::World& world);

}  // namespace scenes
