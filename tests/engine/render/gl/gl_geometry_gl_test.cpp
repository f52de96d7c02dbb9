// Particles as the GL back end draws them: soft round sprites, sized in world units, that glow
// additively with the additive shader and fade over their life and close to the eye.
#include <vector>

#include "engine/render/particle_system.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::pixelIs;

// A camera 2 m in front of the origin looking at it: 1 m at the origin is about 28 pixels, the
// origin at pixel (32, 32).
class GlParticlesTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    camera = &addCamera("Camera", {0, 0, -2}, kBackground);
  }

  // Still particles of `size` metres at `at`, drawn with the material, each `age` seconds into a
  // life of `lifetime` seconds when the next frame draws them.
  ParticleSystem& emitter(Material& m, std::vector<Vector3> at, Color color, float size = 1.0f,
                          float lifetime = 10.0f, float age = 0.0f) {
    SceneObject& o = world.createObject("Particles");
    auto& system = o.addComponent<ParticleSystem>();
    system.setPlayOnAwake(false);
    system.setSimulationSpace(ParticleSystemSimulationSpace::World);
    std::vector<Particle> particles;
    for (Vector3 p : at) {
      Particle particle;
      particle.position = p;
      particle.size = size;
      particle.color = color;
      particle.startLifetime = lifetime;
      // The frame's step ages them by a frame before they are drawn.
      particle.remainingLifetime = lifetime - age + kFrame;
      particles.push_back(particle);
    }
    system.setParticles(particles);
    o.addComponent<ParticleSystemRenderer>().setSharedMaterial(m);
    return system;
  }

  Image frame() {
    world.step(kFrame);
    return display();
  }

  static constexpr Color kBackground{0.2f, 0.4f, 0.6f, 1.0f};
  Camera* camera = nullptr;
};

TEST_F(GlParticlesTest, AParticleIsASoftRoundSpriteOfItsSizeInMetres) {
  emitter(material("Mindful/Particles"), {{0, 0, 0}}, Color::green());
  const Image image = frame();
  // Opaque in the middle, gone at the corners of its square, partly there in between.
  EXPECT_TRUE(pixelIs(image, 32, 32, Color::green()));
  EXPECT_TRUE(pixelIs(image, 35, 32, Color::green()));
  EXPECT_TRUE(pixelIs(image, 44, 44, kBackground));
  EXPECT_TRUE(pixelIs(image, 20, 20, kBackground));
  const Color32 rim = image.at(42, 32);
  EXPECT_GT(rim.g, toColor32(kBackground).g + 10);
  EXPECT_LT(rim.g, 245);
  // 1 m at 2 m: about 28 pixels across; nothing beyond its half-size.
  EXPECT_TRUE(pixelIs(image, 48, 32, kBackground));
}

TEST_F(GlParticlesTest, ATextureOfTheMaterialReplacesTheSprite) {
  Material& m = material("Mindful/Particles");
  m.setMainTexture(texture(1, 1, {Color::red()}));
  m.setFloat("_Softness", 0);
  emitter(m, {{0, 0, 0}}, Color::white());
  EXPECT_TRUE(pixelIs(frame(), 44, 44, Color::red()));
}

TEST_F(GlParticlesTest, AdditiveParticlesAddTheirLightAndAlphaBlendedOnesCover) {
  const Color dim{0.3f, 0.0f, 0.0f, 1.0f};
  struct Case {
    const char* shader;
    Color expected;  // two of them on top of each other, over the background
  };
  const Case cases[] = {
      {"Mindful/ParticlesAdditive", {0.8f, 0.4f, 0.6f, 1.0f}},
      {"Mindful/Particles", dim},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    ParticleSystem& system = emitter(material(c.shader), {{0, 0, 0}, {0, 0, 0.01f}}, dim);
    EXPECT_TRUE(pixelIs(frame(), 32, 32, c.expected));
    world.destroyImmediate(system.sceneObject());
  }
}

TEST_F(GlParticlesTest, ParticlesFadeOverTheirLifeAsTheMaterialSays) {
  struct Case {
    const char* what;
    float fadeIn, fadeOut, age;  // parts of the life, and seconds into a 10-s life
    float alpha;
  };
  const Case cases[] = {
      {"halfway through the fade-in", 0.2f, 0.0f, 1.0f, 0.5f},
      {"halfway through the fade-out", 0.0f, 0.4f, 8.0f, 0.5f},
      {"past the fade-in, before the fade-out", 0.1f, 0.3f, 5.0f, 1.0f},
      {"no fades", 0.0f, 0.0f, 9.9f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Material& m = material("Mindful/Particles");
    m.setFloat("_FadeIn", c.fadeIn);
    m.setFloat("_FadeOut", c.fadeOut);
    ParticleSystem& system = emitter(m, {{0, 0, 0}}, Color::white(), 1.0f, 10.0f, c.age);
    const Color expected = Color::lerp(kBackground, Color::white(), c.alpha);
    EXPECT_TRUE(pixelIs(frame(), 32, 32, {expected.r, expected.g, expected.b, 1.0f}));
    world.destroyImmediate(system.sceneObject());
  }
}

TEST_F(GlParticlesTest, ParticlesAtTheEyeFadeAway) {
  camera->setNearClipPlane(0.01f);
  // "_NearFade" is 0.2 m: half-way there a particle shows half.
  emitter(material("Mindful/Particles"), {{0, 0, -1.9f}}, Color::white(), 0.2f);
  const Color half = Color::lerp(kBackground, Color::white(), 0.5f);
  EXPECT_TRUE(pixelIs(frame(), 32, 32, {half.r, half.g, half.b, 1.0f}, 4));
}

}  // namespace
}  // namespace engine::test
