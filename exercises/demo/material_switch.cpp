/*
 * Key presses step a wrapped index, and each step hands the material at that index to the render
 * settings as the skybox.
 */
#include "exercises/demo/material_switch.h"

#include "engine/input/input.h"
#include "engine/render/render_settings.h"

void MaterialSwitch::update() {
  // Without materials there is nothing to switch to.
  const int count = static_cast<int>(materials.size());
  if (count == 0) return;
  const engine::Input& input = world().service<engine::Input>();
  if (input.getKeyDown(engine::Key::Q)) {
    currentMatIndex -= 1;
    // With three materials, Q at index 0 gives −1 + 3 = 2.
    if (currentMatIndex < 0) currentMatIndex += count;
    updateSky();
  }
  if (input.getKeyDown(engine::Key::E)) {
    currentMatIndex += 1;
    if (currentMatIndex >= count) currentMatIndex -= count;
    updateSky();
  }
}

void MaterialSwitch::updateSky() {
  // The index is public and wraps by one count at most, so a value set far outside can still be
  // out of range here; the sky then stays as it is.
  if (currentMatIndex < 0 || currentMatIndex >= static_cast<int>(materials.size())) return;
  world().service<engine::RenderSettings>().setSkybox(
      materials[static_cast<std::size_t>(currentMatIndex)]);
}
