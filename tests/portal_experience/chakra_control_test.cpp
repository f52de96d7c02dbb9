// The chakra marker's brightness on every active particle renderer.
#include "portal_experience/chakra_control.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "tests/portal_experience/fixtures.h"

namespace portal_experience_test {
namespace {

using engine::Color;
using engine::Material;
using engine::ParticleSystem;
using engine::ParticleSystemRenderer;
using engine::SceneObject;
using engine::Vector3;
using test_support::near;

// A marker with particle renderers on itself, on an active child and on an inactive one.
struct MarkerScene {
  // The body runs after the member initializers below, so the ChakraControl is already on the
  // marker when the renderers are added. The hidden object is switched off before any frame has
  // run.
  MarkerScene() {
    for (SceneObject* o : {&marker, &child, &hidden}) {
      o->addComponent<ParticleSystem>();
      o->addComponent<ParticleSystemRenderer>().setSharedMaterial(shared);
    }
    hidden.setActive(false);
  }
  // The world has to stay the first member: the references below are initialized from it in
  // declaration order.
  engine::World world;
  // All three renderers start from this one material, which makes it visible whether the control
  // wrote to it or to a renderer's own copy.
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
  // One value above the range, one below and one inside it: 1.3 shows as 1, -0.2 as 0, and 0.4 is
  // left alone.
  const Case cases[] = {{1.3f, 1}, {-0.2f, 0}, {0.4f, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    // A new scene for each case, so no material or colour carries over from the one before.
    MarkerScene scene;
    scene.chakra.alpha = c.alpha;
    scene.world.step(kFrame);
    // The clamped value goes into all four channels, the colour's own alpha included.
    const Color expected{c.shown, c.shown, c.shown, c.shown};
    EXPECT_TRUE(
        near(scene.marker.getComponent<ParticleSystemRenderer>()->material()->color(), expected));
    EXPECT_TRUE(
        near(scene.child.getComponent<ParticleSystemRenderer>()->material()->color(), expected));
    // Compared by address: the inactive renderer still uses the shared material and was given no
    // copy of its own.
    EXPECT_EQ(scene.hidden.getComponent<ParticleSystemRenderer>()->sharedMaterial(), &scene.shared);
    // The shared material stays white, so other users of the same asset would not change
    // brightness with this marker.
    EXPECT_TRUE(near(scene.shared.color(), Color::white()));
    EXPECT_EQ(scene.chakra.alpha, c.alpha);  // the field itself is not clamped
  }
}

}  // namespace
}  // namespace portal_experience_test
