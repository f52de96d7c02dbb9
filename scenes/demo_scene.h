// The desktop portal demo: three rooms in a row along +z (the hall, the gallery and the chamber,
// joined by doorways on the x = 0 axis) whose walls take portals (layer 10), the first-person
// player on its character controller (layer 8; layer 9, inside a teleporter, passes through
// portal walls), the red and the blue portal, each showing the other's view camera and carrying
// a teleporter, the portal gun on the player, and a reporter printing each placement and each
// teleport. The portals wait out of sight until the gun first places them.
// Objects: "Player" (with "Main Camera"), "Red Portal", "Blue Portal" (each with "Surface",
// "View" and "Teleporter"), "Hall", "Gallery", "Chamber", "Demo Reporter".
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildDemoScene(engine::World& world);

}  // namespace scenes
