// The portal lab: a room with a portal pair on two walls, a ball that rolls through it by itself,
// a sphere gun, a portal gun, a ray followed through the pair and a camera that walks through,
// every component of the portal transport at work where a user can see it.
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildLabScene(engine::World& world);

}  // namespace scenes
