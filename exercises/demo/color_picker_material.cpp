/*
 * The button is drawn on every GUI pass, even without a texture or material; the code after it
 * runs only while the button is held, and turns the mouse position into a pixel to read.
 */
#include "exercises/demo/color_picker_material.h"

#include "engine/ui/gui.h"

void ColorPicker_Material::onGUI() {
  engine::Texture2D* texture = colorPickerTexture.get();
  engine::World& w = world();
  const engine::Rect area{static_cast<float>(guiTextureX), static_cast<float>(guiTextureY),
                          static_cast<float>(guiTextureWidth),
                          static_cast<float>(guiTextureHeight)};
  if (!engine::Gui::repeatButton(w, area, engine::GuiContent(texture),
                                 engine::Gui::skin(w).label)) {
    return;
  }
  engine::Material* material = targetSharedMaterial.get();
  if (texture == nullptr || material == nullptr) return;
  const engine::Vector2 mouse = engine::Gui::mousePosition(w);
  // GUI rows run down from the top, texture rows up from the bottom.
  const int column = static_cast<int>(mouse.x - static_cast<float>(guiTextureX) + 8);
  // With a texture 256 high, guiTextureY 0 and the mouse at y 20, the row is 256 - 28 = 228.
  const int row =
      texture->height() - static_cast<int>(mouse.y - static_cast<float>(guiTextureY) + 8);
  material->setColor("_Tint", texture->getPixel(column, row));
}
