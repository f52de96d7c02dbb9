/*
 * Builds the scene the demo tests start from: box makes static colliders, and the DemoWorld
 * constructor uses it for the floor before assembling the player, head and components.
 */
#include "tests/exercises/demo/demo_test_support.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/render/camera.h"
#include "exercises/demo/player_controls.h"

namespace demo_test {

engine::SceneObject& box(engine::World& world, const std::string& name, engine::Vector3 centre,
                         engine::Vector3 size, int layer) {
  engine::SceneObject& o = world.createObject(name);
  o.transform().setPosition(centre);
  o.addComponent<engine::BoxCollider>().setSize(size);
  o.setLayer(layer);
  return o;
}

// The floor is 1 thick and centred at -0.5, so its top lies at y = 0.
DemoWorld::DemoWorld()
    : floor(box(world, "Floor", {0, -0.5f, 0}, {40, 1, 40})),
      player(world.createObject("Player")),
      head(world.createObject("Head", &player.transform())),
      controller(player.addComponent<engine::CharacterController>()),
      camera(head.addComponent<engine::Camera>()),
      controls(player.addComponent<PlayerControls>()) {
  player.transform().setPosition({0, 1.08f, 0});
  head.setTag("MainCamera");
  // Local to the player, so the camera starts at 1.08 + 0.6 = 1.68 above the floor.
  head.transform().setLocalPosition({0, 0.6f, 0});
}

}  // namespace demo_test
