#include <functional>

#include "engine/core/layers.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "gl_test_support.h"

namespace engine::test {
namespace {

constexpr Color kAmbient{0.1f, 0.1f, 0.1f, 1.0f};

// A white lit sphere of radius 1 three metres ahead; pixel (14, 32) sits on its left flank and
// (50, 32) on its right.
class GlLightingTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    world.service<RenderSettings>().setAmbientLight(kAmbient);
    addCamera("Camera", {0, 0, -3});
    sphere = &meshObject("Sphere", createSphereMesh(world, 1.0f, 48, 32), {0, 0, 0},
                         colored("Mindful/Lit", Color::white()), Layers::kSphere);
  }

  Light& addLight(LightType type, Vector3 position, Quaternion rotation) {
    SceneObject& o = world.createObject("Light");
    o.transform().setPosition(position);
    o.transform().setRotation(rotation);
    Light& light = o.addComponent<Light>();
    light.setType(type);
    return light;
  }

  MeshRenderer* sphere = nullptr;
};

TEST_F(GlLightingTest, PixelLightsShadeTheSideFacingThem) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool leftLit;
  };
  const Case cases[] = {
      {"ambient alone", [] {}, false},
      {"a directional light shining towards +x",
       [&] { addLight(LightType::Directional, {}, Quaternion::euler(0, 90, 0)); }, true},
      {"no pixel lights allowed",
       [&] {
         addLight(LightType::Directional, {}, Quaternion::euler(0, 90, 0));
         world.service<QualitySettings>().setPixelLightCount(0);
       },
       false},
      {"a light that does not light the sphere's layer",
       [&] {
         addLight(LightType::Directional, {}, Quaternion::euler(0, 90, 0))
             .setCullingMask(~layerBit(Layers::kSphere));
       },
       false},
      {"a point light in reach",
       [&] {
         Light& l = addLight(LightType::Point, {-2.5f, 0, -1}, Quaternion::identity());
         l.setRange(10);
         l.setIntensity(2);
       },
       true},
      {"a point light out of reach",
       [&] {
         addLight(LightType::Point, {-4, 0, 0}, Quaternion::identity()).setRange(1);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    world.step(kFrame);
    const Image screen = display();
    // The right flank faces away from every light: ambient only.
    EXPECT_TRUE(pixelIs(screen, 50, 32, kAmbient));
    if (c.leftLit) {
      EXPECT_GT(screen.at(14, 32).r, 150);
    } else {
      EXPECT_TRUE(pixelIs(screen, 14, 32, kAmbient));
    }
    std::vector<Light*> lights;
    for (Light* l : pipeline.lights()) lights.push_back(l);
    for (Light* l : lights) world.destroyImmediate(l->sceneObject());
    world.service<QualitySettings>().setPixelLightCount(4);
  }
}

}  // namespace
}  // namespace engine::test
