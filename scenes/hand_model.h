// Skinned hands built in code for the exercise scenes: a wrist bone with the palm, two bones
// for each finger and two for the thumb, as boxes. In the hand anchor's frame the fingers point
// along +z, the palm faces −y and the thumb lies toward the body's middle (+x on the left hand,
// −x on the right). The fingers rest a little curled.
#pragma once

namespace engine {
class Material;
class Mesh;
class SkinnedMeshRenderer;
class Transform;
class World;
}  // namespace engine

namespace scenes {

struct HandModel {
  engine::SkinnedMeshRenderer& renderer;  // on "HandMesh" under the anchor
  engine::Mesh& mesh;
  engine::Transform& palm;  // the palm's centre, its forward axis out of the palm
};

HandModel makeHandModel(engine::World& world, engine::Transform& anchor, bool left,
                        engine::Material& material);

}  // namespace scenes
