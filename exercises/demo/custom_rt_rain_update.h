// Keeps a rain texture running: the custom render texture is filled with its initial content
// when the component is created and its material runs UpdateCount passes every frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/custom_render_texture.h"

class CustomRTRainUpdate : public engine::Component {
 public:
  engine::Ref<engine::CustomRenderTexture> RainCustomRT;
  int UpdateCount = 4;

 protected:
  void awake() override;
  void update() override;
};
