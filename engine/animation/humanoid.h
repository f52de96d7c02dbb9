// A humanoid the scenes can place: a skeleton of the usual bones built as a transform hierarchy
// at a given height, an animator that knows which transform is which bone, and a skinned body.
#pragma once

#include <string>

#include "engine/animation/human_bones.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {

class Material;
class SceneObject;
class Transform;
class World;

struct HumanoidSettings {
  std::string name = "Humanoid";
  float height = 1.75f;    // metres from the soles to the top of the head
  bool body = true;        // a skinned body on a child object "Body"
  Ref<Material> material;  // the body's; without one, a lit material of `color`
  Color color{0.80f, 0.68f, 0.58f, 1.0f};
  int segments = 12;  // around each capsule of the body
};

// Where a bone's joint sits at rest on a humanoid of `height` standing on the origin and facing
// +z (x to its right, y up): arms hanging a little away from the body with the elbows slightly
// bent, legs straight with the knees a little forward.
Vector3 humanoidRestPosition(HumanBodyBones bone, float height);

// The root object (at the soles, under `parent` with an identity local pose) carries the
// Animator; below it the bones named as HumanBodyBones names them, hips first, each at its rest
// position with an identity rotation, and the body's SkinnedMeshRenderer on "Body".
SceneObject& buildHumanoid(World& world, Transform* parent, const HumanoidSettings& settings = {});

}  // namespace engine
