// The tunnel of light: the user's rig, steered by the arms, flies along the world z axis through
// a tunnel of streaming light into a white-out and arrives in a meadow, where a luminous figure
// fades in.
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildTunnelScene(engine::World& world);

}  // namespace scenes
