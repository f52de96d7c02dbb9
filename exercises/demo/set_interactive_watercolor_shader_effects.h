// The camera of an interactive watercolour ground: it hovers 20 m above the player, sees only
// layer 8 on black, and publishes what it renders and where as global shader inputs (the texture
// named GlobalTexName, its orthographic size under GlobalOrthoName and its position as
// "_Position"), so ground materials can colour themselves where layer-8 objects pass.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/render/texture.h"

class SetInteractiveWatercolorShaderEffects : public engine::Component {
 public:
  engine::Ref<engine::RenderTexture> rt;
  std::string GlobalTexName = "_GlobalEffectRT";
  std::string GlobalOrthoName = "_OrthographicCamSize";
  engine::Ref<engine::SceneObject> Player;
  bool IsPlaying = false;

 protected:
  void awake() override;
  void update() override;
};
