// The skinned body of a humanoid skeleton, built in code: a capsule along each bone, blended into
// its neighbours at the joints through bone weights, and simple hands (a palm, four fingers and
// a thumb).
#pragma once

namespace engine {

class Animator;
class Mesh;
class Transform;
class World;

// Vertices are in the local space of `meshSpace`; bone indices and bind poses follow
// HumanBodyBones, the bind pose being the skeleton's pose now. Bones the animator lacks get no
// vertices (and an identity bind pose). `height` sizes the capsules.
Mesh& createHumanoidBodyMesh(World& world, const Animator& skeleton, const Transform& meshSpace,
                             float height, int segments = 12);

}  // namespace engine
