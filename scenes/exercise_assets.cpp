#include "scenes/exercise_assets.h"

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "exercises/exercise_shaders.h"
#include "scenes/scene_assets.h"

namespace scenes {

engine::Material& exerciseMaterial(engine::World& world, const char* shader, engine::Color color,
                                   const std::string& name) {
  exercises::registerShaders(world);
  return makeMaterial(world, shader, color, name);
}

engine::Material& glowMaterial(engine::World& world, engine::Color color, float rim,
                               const std::string& name) {
  engine::Material& m = exerciseMaterial(world, exercises::kGlowShader, color, name);
  m.setFloat("_Rim", rim);
  return m;
}

engine::UiText& makeTextPanel(engine::World& world, const std::string& name,
                              engine::Transform* parent, engine::Vector3 position,
                              engine::Vector2 size, float fontSize, const std::string& text,
                              engine::Color color) {
  engine::SceneObject& panel = world.createObject(name, parent);
  panel.transform().setLocalPosition(position);
  panel.transform().setLocalScale(engine::Vector3::one() * 0.001f);
  panel.addComponent<engine::RectTransform>().setSizeDelta(size);
  panel.addComponent<engine::Canvas>().setRenderMode(engine::RenderMode::WorldSpace);
  engine::SceneObject& line = world.createObject("Text", &panel.transform());
  line.addComponent<engine::RectTransform>().stretch();
  auto& t = line.addComponent<engine::UiText>();
  t.setFontSize(fontSize);
  t.setAlignment(engine::TextAnchor::MiddleCenter);
  t.setColor(color);
  t.setText(text);
  return t;
}

void makeCalmSurroundings(engine::World& world, engine::Color floor, engine::Color sky,
                          float radius) {
  engine::Material& skyMaterial =
      makeMaterial(world, "Mindful/Skybox", engine::Color::white(), "Sky");
  skyMaterial.setColor("_Tint", sky);
  world.service<engine::RenderSettings>().setSkybox(skyMaterial);
  engine::SceneObject& ground =
      makeShape(world, "Floor", nullptr, engine::createSphereMesh(world, 0.5f, 48, 8),
                makeMaterial(world, "Mindful/Lit", floor, "Floor"));
  ground.transform().setLocalScale({radius * 2, 0.02f, radius * 2});
  auto& sun = world.createObject("Light").addComponent<engine::Light>();
  sun.setType(engine::LightType::Directional);
  sun.transform().setRotation(engine::Quaternion::euler(55, -20, 0));
  sun.setIntensity(0.9f);
}

}  // namespace scenes
