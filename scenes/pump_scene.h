// The hand-pump prototype: the user's rig (head camera and both tracked hands), the pump gesture
// (Shield) with its orb template (particles, two meshes and a humming sound) that spawns under
// the head on the first raise, a hint above the head, a gaze target that switches the pump to its
// automatic mode while the head looks at it (GazeToPump on the pointer's enter and exit), and a
// reporter printing phase changes, the spawn and the volume.
// Objects: "CenterEyeAnchor", "LeftHandAnchor", "RightHandAnchor", "Shield", "Orb" (the
// template; the spawned copy is "Orb(Clone)"), "Pump Aim", "Gaze Target", "Pump Reporter".
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildPumpScene(engine::World& world);

}  // namespace scenes
