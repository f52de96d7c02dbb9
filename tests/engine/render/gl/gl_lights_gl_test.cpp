/*
 * Lights a white sphere and checks how the GL back end shades it. One test reads a pixel on either
 * flank to see which lights count: their kind, reach, culling mask and the limit on pixel lights.
 * Another renders the same scene through a shader variant with a fixed number of lights and
 * through the general loop, and compares the two pictures. The last needs no GL scene and checks
 * the numbers that name those variants. Lights are added per case and destroyed at its end, so
 * that none carries over into the next.
 */
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/core/layers.h"
#include "engine/render/gl/gl_programs.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::pixelIs;

// Dim but not black, so an unlit flank can be told from a sphere that was not drawn.
constexpr Color kAmbient{0.1f, 0.1f, 0.1f, 1.0f};

// A white lit sphere of radius 1 three metres ahead; pixel (14, 32) sits on its left flank and
// (50, 32) on its right.
class GlLightingTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    world.service<RenderSettings>().setAmbientLight(kAmbient);
    addCamera("Camera", {0, 0, -3});
    // The sphere gets a layer of its own choosing so that a light's culling mask can leave it out.
    sphere = &meshObject("Sphere", createSphereMesh(world, 1.0f, 48, 32), {0, 0, 0},
                         colored("Mindful/Lit", Color::white()), Layers::kSphere);
  }

  // A directional light is described by its rotation and a point light by its position; callers
  // pass a neutral value for the other. Range, intensity and colour are set on the returned light.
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
    // Run at the case's turn in the loop, because the lights and the limit it sets belong to that
    // case alone.
    std::function<void()> arrange;
    bool leftLit;
  };
  // A turn of 90 degrees about the vertical points a light's forward axis from +z to +x, so it
  // strikes the left flank. The near point light is about 1.7 m from the surface with a range of
  // 10; the far one is 3 m away with a range of 1.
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
    // Copied first, because destroying a light's object can change the pipeline's list while it is
    // being walked.
    std::vector<Light*> lights;
    for (Light* l : pipeline.lights()) lights.push_back(l);
    for (Light* l : lights) world.destroyImmediate(l->sceneObject());
    // Undoes the case that sets the limit to 0; without this the point light in reach would stay
    // dark.
    world.service<QualitySettings>().setPixelLightCount(4);
  }
}

// Draws with at most two lights of each kind use a variant whose light loop has fixed bounds;
// three more black point lights push the same scene onto the loop over the uploaded count, and
// both must light every pixel alike.
TEST_F(GlLightingTest, FixedLightVariantsLightLikeTheLoop) {
  // Up to 2 + 2 + 3 = 7 lights are in the scene at once. A lower limit could drop a coloured light
  // from one of the two pictures and make them differ.
  world.service<QualitySettings>().setPixelLightCount(kGlMaxLights);
  // These arrays hold two entries and are indexed up to kGlFixedLights - 1, so a higher limit
  // needs more entries here and another way to pick colors[1 - i] below.
  const Quaternion directions[] = {Quaternion::euler(0, 90, 0), Quaternion::euler(40, -60, 0)};
  const Vector3 points[] = {{-2.0f, 0.5f, -1.5f}, {1.5f, -1.0f, -2.0f}};
  const Color colors[] = {{1.0f, 0.6f, 0.3f, 1.0f}, {0.3f, 0.7f, 1.0f, 1.0f}};
  const auto maxChannel = [](const Image& image) {
    int most = 0;
    for (const Color32 p : image.pixels) most = std::max({most, int{p.r}, int{p.g}, int{p.b}});
    return most;
  };
  for (int directional = 0; directional <= kGlFixedLights; ++directional) {
    for (int positional = 0; positional <= kGlFixedLights; ++positional) {
      SCOPED_TRACE(testing::Message()
                   << directional << " directional, " << positional << " point lights");
      std::vector<Light*> lights;
      for (int i = 0; i < directional; ++i) {
        Light& l = addLight(LightType::Directional, {}, directions[i]);
        l.setColor(colors[i]);
        lights.push_back(&l);
      }
      for (int i = 0; i < positional; ++i) {
        Light& l = addLight(LightType::Point, points[i], Quaternion::identity());
        // Taken in reverse order, so the first point light and the first directional light differ
        // in colour.
        l.setColor(colors[1 - i]);
        l.setRange(10);
        l.setIntensity(1.5f);
        lights.push_back(&l);
      }
      world.step(kFrame);
      const Image fixed = display();
      if (directional + positional > 0) {
        // Guards the comparison: two pictures that both missed their lights would be equal too.
        // With no lights there is only the ambient, about 26 of 255, hence the condition.
        EXPECT_GT(maxChannel(fixed), 120);
      }

      // Three point lights alone exceed the limit of two, so even the case with no others moves to
      // the loop. Being black they add nothing, and their range of 10 reaches the sphere, so they
      // are not left out for distance.
      for (int i = 0; i < 3; ++i) {
        Light& l = addLight(LightType::Point, {0.5f * static_cast<float>(i), 2.0f, -2.0f},
                            Quaternion::identity());
        l.setColor(Color::black());
        l.setRange(10);
        lights.push_back(&l);
      }
      world.step(kFrame);
      const Image looped = display();
      ASSERT_EQ(fixed.pixels.size(), looped.pixels.size());
      int worst = 0;
      for (std::size_t i = 0; i < fixed.pixels.size(); ++i) {
        const Color32 a = fixed.pixels[i], b = looped.pixels[i];
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      }
      // One step of 255 is allowed for rounding, as the two shaders may order their sums
      // differently.
      EXPECT_LE(worst, 1);
      for (Light* l : lights) world.destroyImmediate(l->sceneObject());
    }
  }
}

// The number is (1 + 3 * directional + point) << 2, with 0 to 2 lights of each kind: (1, 2) gives
// 6 << 2 = 24 and (2, 2) gives 9 << 2. The added 1 keeps a scene without lights apart from 0, the
// answer when either count is over the limit.
TEST(GlFixedLightsVariantTest, FixesOnlyLayoutsWithinTheLimit) {
  EXPECT_EQ(glFixedLightsVariant(0, 0), 1 << 2);
  EXPECT_EQ(glFixedLightsVariant(1, 2), (1 + 3 + 2) << 2);
  EXPECT_EQ(glFixedLightsVariant(kGlFixedLights, kGlFixedLights), 9 << 2);
  EXPECT_EQ(glFixedLightsVariant(kGlFixedLights + 1, 0), 0);
  EXPECT_EQ(glFixedLightsVariant(0, kGlFixedLights + 1), 0);
  // Clear of the texture and clipping bits below.
  EXPECT_EQ(glFixedLightsVariant(2, 1) & 3, 0);
}

}  // namespace
}  // namespace engine::test
