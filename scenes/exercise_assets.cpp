/*
 * Builds the materials, text panels, ring meshes and plain surroundings that exercise scenes
 * share. Each helper creates its objects or assets in the given world and hands back a reference
 * for further setup, except makeCalmSurroundings, which changes the world's render settings and
 * adds a floor and a light. The material helpers build on each other: glowMaterial goes through
 * exerciseMaterial, which ends in makeMaterial.
 */
#include "scenes/exercise_assets.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "exercises/exercise_shaders.h"
#include "scenes/scene_assets.h"

namespace scenes {

engine::Material& exerciseMaterial(engine::World& world, const char* shader, engine::Color color,
                                   const std::string& name) {
  // Registered first, so that the exercise shaders are known by the time makeMaterial is given the
  // name.
  exercises::registerShaders(world);
  return makeMaterial(world, shader, color, name);
}

engine::Material& glowMaterial(engine::World& world, engine::Color color, float rim,
                               const std::string& name) {
  engine::Material& m = exerciseMaterial(world, exercises::kGlowShader, color, name);
  m.setFloat("_Rim", rim);
  return m;
}

engine::Material& softParticles(engine::World& world, const std::string& name) {
  constexpr int kSize = 32;
  auto& dot = world.createAsset<engine::Texture2D>(kSize, kSize);
  dot.setName("SoftDot");
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Samples at the texel's centre, which keeps the dot symmetric: x = 0 gives -0.96875 and x =
      // 31 gives +0.96875.
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
      const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
      // The clamp matters because the result is squared below. In a corner the distance is about
      // 1.37, and an unclamped -0.37 would become an alpha of about 0.14 instead of 0.
      const float fall = engine::mathf::clamp01(1 - std::sqrt(dx * dx + dy * dy));
      dot.setPixel(x, y, {1, 1, 1, fall * fall});
    }
  }
  dot.apply();
  engine::Material& m = makeMaterial(world, "Mindful/Particles", engine::Color::white(), name);
  m.setMainTexture(dot);
  return m;
}

// Returns the text component, not the panel, which is the parent of the text's object. The
// position is local to `parent`.
engine::UiText& makeTextPanel(engine::World& world, const std::string& name,
                              engine::Transform* parent, engine::Vector3 position,
                              engine::Vector2 size, float fontSize, const std::string& text,
                              engine::Color color) {
  engine::SceneObject& panel = world.createObject(name, parent);
  panel.transform().setLocalPosition(position);
  // Makes `size` and `fontSize` count in thousandths of the parent's unit: a width of 800 spans
  // 0.8.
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

// Lays an inner and an outer vertex at each angle in the xy plane, facing −z. `segments` must be
// at least 1, since it divides the angle.
engine::Mesh& makeRingMesh(engine::World& world, float inner, float outer, int segments) {
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector3> normals;
  std::vector<engine::Vector2> uv;
  std::vector<std::uint32_t> triangles;
  // Runs one step past the last segment: the first and last pairs share a place but need u = 0 and
  // u = 1, so the texture does not run backwards across the seam. Four segments give 10 vertices.
  for (int i = 0; i <= segments; ++i) {
    const float a = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
    const engine::Vector3 d{std::cos(a), std::sin(a), 0};
    for (const float r : {inner, outer}) {
      vertices.push_back(d * r);
      normals.push_back(engine::Vector3::back());
      uv.push_back(
          {static_cast<float>(i) / static_cast<float>(segments), r == inner ? 0.0f : 1.0f});
    }
  }
  for (int i = 0; i < segments; ++i) {
    // k and k + 1 are the inner and outer vertices at this angle, k + 2 and k + 3 those at the
    // next. With four segments the last k is 6, reaching vertex 9, the end of the closing pair.
    const auto k = static_cast<std::uint32_t>(2 * i);
    // Clockwise as seen from −z: the angle grows counter-clockwise there.
    for (std::uint32_t v : {k, k + 3, k + 1, k, k + 2, k + 3}) triangles.push_back(v);
  }
  engine::Mesh& mesh = world.createAsset<engine::Mesh>();
  mesh.setName("Ring");
  mesh.setVertices(std::move(vertices));
  mesh.setNormals(std::move(normals));
  mesh.setUV(std::move(uv));
  mesh.setTriangles(std::move(triangles));
  return mesh;
}

// Replaces the world's current skybox.
void makeCalmSurroundings(engine::World& world, engine::Color floor, engine::Color sky,
                          float radius) {
  engine::Material& skyMaterial =
      makeMaterial(world, "Mindful/Skybox", engine::Color::white(), "Sky");
  skyMaterial.setColor("_Tint", sky);
  world.service<engine::RenderSettings>().setSkybox(skyMaterial);
  engine::SceneObject& ground =
      makeShape(world, "Floor", nullptr, engine::createSphereMesh(world, 0.5f, 48, 8),
                makeMaterial(world, "Mindful/Lit", floor, "Floor"));
  // The sphere's radius is 0.5, so doubling gives the wanted one: a radius of 5 scales by 10. The
  // small y scale flattens it to a disc 0.02 thick.
  ground.transform().setLocalScale({radius * 2, 0.02f, radius * 2});
  auto& sun = world.createObject("Light").addComponent<engine::Light>();
  sun.setType(engine::LightType::Directional);
  sun.transform().setRotation(engine::Quaternion::euler(55, -20, 0));
  sun.setIntensity(0.9f);
}

}  // namespace scenes
