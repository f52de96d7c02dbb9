// The avatar scene: two avatar body rigs side by side on the engine's humanoid, both performing
// what the tracked user does, watched by a fixed camera a few metres in front of them. On the
// left ("HeadRig Stage") the head-driven body walks with its animator's walking parameters and
// keeps its feet on the ground; on the right ("IKRig Stage") the IK body steps its feet, poses
// its hands from the input actions (pinch and grip) and plays step sounds while the player walks
// with the movement keys. Each stage carries its own tracked head and hands. The reporter
// ("AvatarReporter") prints each foot step and the walking parameters.
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildAvatarScene(engine::World& world);

}  // namespace scenes
