// A world with helpers that build canvases and UI elements, shared by the UI tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"

namespace engine::test {

inline constexpr float kFrame = 1.0f / 72.0f;

class UiTest : public ::testing::Test {
 protected:
  // A world-space canvas of width x height units, its origin at its middle.
  Canvas& worldCanvas(const std::string& name, Vector2 size = {200, 100},
                      Vector3 position = Vector3::zero(), float unitsToMetres = 0.01f) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(position);
    o.transform().setLocalScale(Vector3::one() * unitsToMetres);
    o.addComponent<RectTransform>().setSizeDelta(size);
    Canvas& c = o.addComponent<Canvas>();
    c.setRenderMode(RenderMode::WorldSpace);
    return c;
  }

  // An element under `parent` placed by its rect transform.
  RectTransform& element(const std::string& name, Transform& parent) {
    return world.createObject(name, &parent).addComponent<RectTransform>();
  }

  UiImage& image(const std::string& name, Transform& parent, Color color = Color::white()) {
    RectTransform& r = element(name, parent);
    UiImage& i = r.sceneObject().addComponent<UiImage>();
    i.setColor(color);
    return i;
  }

  World world;
  UiSystem& ui = world.service<UiSystem>();
};

}  // namespace engine::test
