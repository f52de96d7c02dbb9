/*
 * Publishes the texture once in awake, then the camera's position and size every frame, so
 * materials reading these globals follow the player and a change of zoom. Without a player the
 * camera stays put but still publishes.
 */
#include "exercises/demo/set_interactive_watercolor_shader_effects.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/shader.h"

namespace {
// Bit 8 alone: 1 << 8 = 256.
constexpr engine::LayerMask kLayer8 = 256;
}

void SetInteractiveWatercolorShaderEffects::awake() {
  auto& shaders = world().service<engine::Shaders>();
  shaders.setGlobalTexture(GlobalTexName, rt);
  if (const auto* camera = getComponent<engine::Camera>()) {
    shaders.setGlobalFloat(GlobalOrthoName, camera->orthographicSize());
  }
}

void SetInteractiveWatercolorShaderEffects::update() {
  auto& shaders = world().service<engine::Shaders>();
  if (const engine::SceneObject* player = Player.get()) {
    const engine::Vector3 p = player->transform().position();
    transform().setPosition({p.x, p.y + 20, p.z});
  }
  // Read after the move, so the shaders get this frame's position.
  const engine::Vector3 at = transform().position();
  shaders.setGlobalVector("_Position", {at.x, at.y, at.z, 0});
  auto* camera = getComponent<engine::Camera>();
  if (camera != nullptr) shaders.setGlobalFloat(GlobalOrthoName, camera->orthographicSize());
  // IsPlaying latches the camera setup to the first update; if it is already true, the background
  // and culling mask are left alone.
  if (!IsPlaying) {
    IsPlaying = true;
    if (camera != nullptr) {
      camera->setBackgroundColor({0, 0, 0, 1});
      camera->setCullingMask(kLayer8);
    }
  }
}
