// The chakra marker's brightness and the energy orb's particles, meshes, decay and placement.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/visual_effect.h"
#include "portal_experience/chakra_control.h"
#include "portal_experience/orb_controller.h"
#include "tests/portal_experience/fixtures.h"

namespace portal_experience_test {
namespace {

using engine::Color;
using engine::Material;
using engine::ParticleSystem;
using engine::ParticleSystemRenderer;
using engine::SceneObject;
using engine::Vector3;
using portal_experience_test::near;

::testing::AssertionResult near(const Color& actual, const Color& expected, float tol = 1e-5f) {
  // Each channel is compared on its own, so the tolerance is not summed over the four. A NaN
  // channel fails, because every comparison with NaN is false.
  if (std::abs(actual.r - expected.r) <= tol && std::abs(actual.g - expected.g) <= tol &&
      std::abs(actual.b - expected.b) <= tol && std::abs(actual.a - expected.a) <= tol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
         << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
         << expected.a << ")";
}

// A marker with particle renderers on itself, on an active child and on an inactive one.
struct MarkerScene {
  // Runs once all members below exist, so the control is added before the renderers it drives and
  // must find them later, by the first frame at the latest.
  MarkerScene() {
    for (SceneObject* o : {&marker, &child, &hidden}) {
      o->addComponent<ParticleSystem>();
      o->addComponent<ParticleSystemRenderer>().setSharedMaterial(shared);
    }
    hidden.setActive(false);
  }
  // First member, because the initializers of the others use it in declaration order.
  engine::World world;
  Material& shared = material(world, "Mindful/Particles");
  SceneObject& marker = world.createObject("Marker");
  SceneObject& child = world.createObject("Glow", &marker.transform());
  SceneObject& hidden = world.createObject("Hidden", &marker.transform());
  ChakraControl& chakra = marker.addComponent<ChakraControl>();
};

TEST(ChakraControl, ShowsAlphaClampedOnEveryActiveRenderersOwnMaterial) {
  struct Case {
    float alpha, shown;
  };
  // The cases lie above, below and inside the range 0 to 1; only the last passes through
  // unchanged.
  const Case cases[] = {{1.3f, 1}, {-0.2f, 0}, {0.4f, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    MarkerScene scene;
    scene.chakra.alpha = c.alpha;
    scene.world.step(kFrame);
    const Color expected{c.shown, c.shown, c.shown, c.shown};
    EXPECT_TRUE(
        near(scene.marker.getComponent<ParticleSystemRenderer>()->material()->color(), expected));
    EXPECT_TRUE(
        near(scene.child.getComponent<ParticleSystemRenderer>()->material()->color(), expected));
    // The inactive child must keep pointing at the shared material itself, so it is checked by
    // address and not by colour.
    EXPECT_EQ(scene.hidden.getComponent<ParticleSystemRenderer>()->sharedMaterial(), &scene.shared);
    // An unchanged shared material proves that the brightness went to each renderer's own one.
    EXPECT_TRUE(near(scene.shared.color(), Color::white()));
    EXPECT_EQ(scene.chakra.alpha, c.alpha);  // the field itself is not clamped
  }
}

// An orb with particles on itself, an active and an inactive child, and its two meshes.
struct OrbScene {
  // The orb component already exists when this body runs. Its particle systems, mesh links and
  // target colour are filled in afterwards, which works because no frame is stepped before the
  // constructor ends.
  OrbScene() {
    for (SceneObject* o : {&orbObject, &sparks, &hidden}) o->addComponent<ParticleSystem>();
    hidden.setActive(false);
    auto& mr =
        world.createObject("Core", &orbObject.transform()).addComponent<engine::MeshRenderer>();
    // Each call to material() makes a new asset, so Core and Shell never share one, and a write to
    // the first mesh cannot show up in a reading of the second.
    mr.setSharedMaterial(material(world, "Mindful/Particles"));
    auto& mr2 =
        world.createObject("Shell", &orbObject.transform()).addComponent<engine::MeshRenderer>();
    mr2.setSharedMaterial(material(world, "Mindful/Unlit"));
    orb.MR = mr;
    orb.MR2 = mr2;
    // Four different channel values, so a swapped or skipped channel would show in the comparison.
    orb.targetColor = {0.2f, 0.4f, 1, 0.8f};
  }
  // The object must carry a ParticleSystem, as the result of the lookup is used unchecked; the
  // constructor gives one to the orb, the sparks and the hidden child.
  Color particles(const SceneObject& o) const {
    return o.getComponent<ParticleSystem>()->startColor();
  }
  // The two meshes are read differently: the core through its "_Opacity" property, the shell
  // through its material colour.
  float opacity() const { return orb.MR->material()->getFloat("_Opacity"); }
  Color shell() const { return orb.MR2->material()->color(); }

  engine::World world;
  SceneObject& orbObject = world.createObject("Orb");
  SceneObject& sparks = world.createObject("Sparks", &orbObject.transform());
  SceneObject& hidden = world.createObject("Hidden", &orbObject.transform());
  orbController& orb = orbObject.addComponent<orbController>();
};

TEST(OrbController, FollowsTheMultiplier) {
  struct Case {
    float multiplier;
    float particleScale;
    float opacity;
    Color shell;
  };
  // The particle scale is the multiplier clamped to 0..1. The opacity is a quarter of it, not
  // clamped below: 2 gives 0.5 and -0.4 gives -0.1. The shell's blue is half of it and its alpha a
  // fortieth, both stopping at zero: 0.4 gives 0.2 and 0.01, while -0.4 gives 0 and 0.
  const Case cases[] = {
      {2, 1, 0.5f, {0, 0, 1, 0.05f}},
      {0.4f, 0.4f, 0.1f, {0, 0, 0.2f, 0.01f}},
      {-0.4f, 0, -0.1f, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiplier);
    OrbScene scene;
    scene.orb.multiplier = c.multiplier;
    scene.world.step(kFrame);
    const Color t = scene.orb.targetColor;
    // The target colour is scaled as a whole, alpha included: at 0.4, (0.2, 0.4, 1, 0.8) becomes
    // (0.08, 0.16, 0.4, 0.32).
    const Color expected{t.r * c.particleScale, t.g * c.particleScale, t.b * c.particleScale,
                         t.a * c.particleScale};
    EXPECT_TRUE(near(scene.particles(scene.orbObject), expected));
    EXPECT_TRUE(near(scene.particles(scene.sparks), expected));
    // The inactive child keeps its white start colour, so the orb passes over it.
    EXPECT_TRUE(near(scene.particles(scene.hidden), Color::white()));
    EXPECT_NEAR(scene.opacity(), c.opacity, 1e-6f);
    EXPECT_TRUE(near(scene.shell(), c.shell));
    EXPECT_EQ(scene.orb.multiplier, c.multiplier);  // no decay unless asked
  }
}

// Each frame draws with the current multiplier and lowers it by 0.01 afterwards. From 0.02 the
// four frames draw 0.02, 0.01, 0 and -0.01 and leave -0.02, so the opacity read at the end lags
// one decrement behind the field. The decay does not stop at zero.
TEST(OrbController, ChillOutDecaysByAHundredthPerFrameBelowZero) {
  OrbScene scene;
  scene.orb.multiplier = 0.02f;
  scene.orb.ChillOut = true;
  runFrames(scene.world, 4);
  EXPECT_NEAR(scene.orb.multiplier, -0.02f, 1e-6f);
  EXPECT_NEAR(scene.opacity(), -0.0025f, 1e-6f);  // from the fourth frame's -0.01
  EXPECT_TRUE(near(scene.particles(scene.orbObject), {0, 0, 0, 0}));
  EXPECT_TRUE(near(scene.shell(), {0, 0, 0, 0}));
}

// The orb takes the anchor's x and z and half its y, so a head at height 1.6 puts it at 0.8.
TEST(OrbController, APlacementAnchorMovesTheOrbOnceToHalfItsHeight) {
  OrbScene scene;
  SceneObject& head = scene.world.createObject("Head");
  head.transform().setPosition({1, 1.6f, 2});
  scene.orb.parent = head.transform();
  scene.world.step(kFrame);
  EXPECT_TRUE(near(scene.orbObject.transform().position(), {1, 0.8f, 2}));
  // Clearing the field is what makes the move happen once; a later frame finds no anchor and
  // leaves the orb where it is.
  EXPECT_EQ(scene.orb.parent.get(), nullptr);

  // The head moves on while the field is empty, which would drag the orb along if it were still
  // being followed.
  head.transform().setPosition({-1, 1, 0});
  scene.world.step(kFrame);
  EXPECT_TRUE(near(scene.orbObject.transform().position(), {1, 0.8f, 2}));
  scene.orb.parent = head.transform();  // set again: moved again
  scene.world.step(kFrame);
  EXPECT_TRUE(near(scene.orbObject.transform().position(), {-1, 0.5f, 0}));
}

// The three name lists say which properties to copy out of the effect, one list and one result map
// per value type. The names and values must be set before the first frame, when the copy is taken.
TEST(OrbController, RecordsTheNamedEffectPropertiesOnItsFirstFrame) {
  OrbScene scene;
  auto& effect = scene.orbObject.addComponent<engine::VisualEffect>();
  effect.setFloat("Rate", 3);
  effect.setVector2("Size", {1, 2});
  engine::Gradient tint;
  effect.setGradient("Tint", tint);
  scene.orb.FNames = {"Rate"};
  scene.orb.V2Names = {"Size"};
  scene.orb.GNames = {"Tint"};
  scene.world.step(kFrame);
  // Changed after the copy, so the recorded 3 tells a single read from one repeated every frame.
  effect.setFloat("Rate", 7);
  scene.world.step(kFrame);
  // An assertion that ends the test here, ahead of the lookups by name below.
  ASSERT_EQ(scene.orb.F.size(), 1u);
  EXPECT_EQ(scene.orb.F.at("Rate"), 3);  // read once, not refreshed
  EXPECT_EQ(scene.orb.V2.at("Size"), (engine::Vector2{1, 2}));
  // Only the presence of the gradient's entry is checked, not its contents.
  EXPECT_EQ(scene.orb.G.count("Tint"), 1u);
}

}  // namespace
}  // namespace portal_experience_test
