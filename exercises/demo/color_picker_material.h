// A desktop colour picker: in the immediate-mode GUI pass it shows a readable texture as a
// repeat button, and while the button is held the texture's pixel under the mouse becomes the
// "_Tint" of a shared material, so every object using that material changes colour.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

class ColorPicker_Material : public engine::Component {
 public:
  engine::Ref<engine::Material> targetSharedMaterial;
  engine::Ref<engine::Texture2D> colorPickerTexture;
  int guiTextureX = 0;
  int guiTextureY = 0;
  int guiTextureWidth = 256;
  int guiTextureHeight = 256;

  void onGUI() override;
};
