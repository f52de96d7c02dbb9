// The hand-distance exercise: hands brighten toward the eye anchor (scenario 0), or a sphere
// between the first two hands grows with their distance (scenario 1).
#include "exercises/orvessa.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Color;
using engine::SceneObject;
using engine::SkinnedMeshRenderer;
using engine::Vector3;
using test_support::kFrame;

// The world is declared first because the members below create their objects in it. Hands sit in
// smrs in creation order, and scenario 1 takes the first two of them. The exercise does its work
// in world.step, so tests can still change its fields and move the hands after construction.
struct HandsScene {
  explicit HandsScene(int hands) {
    engine::Material& skin =
        world.createAsset<engine::Material>(world.service<engine::Shaders>().find("Mindful/Lit"));
    for (int i = 0; i < hands; ++i) {
      auto& r = world.createObject("Hand " + std::to_string(i)).addComponent<SkinnedMeshRenderer>();
      r.setSharedMaterial(skin);
      exercise.smrs.emplace_back(r);
    }
    eye.transform().setPosition({0, 1.6f, 0});
    exercise.eye = eye.transform();
    exercise.AS = source;
    exercise.Sphere = sphere.transform();
    // None of the scenario 0 results in these tests is 0.7, so this value shows whether the source
    // was left alone.
    source.setVolume(0.7f);
  }
  // The index must be below the number of hands given to the constructor; nothing checks it here.
  SkinnedMeshRenderer& hand(int i) { return *exercise.smrs[static_cast<std::size_t>(i)]; }
  void place(int i, Vector3 p) { hand(i).transform().setPosition(p); }

  engine::World world;
  engine::LogCapture log{world.logger()};
  SceneObject& eye = world.createObject("Eye");
  SceneObject& sphere = world.createObject("Sphere");
  engine::AudioSource& source = world.createObject("Sound").addComponent<engine::AudioSource>();
  ORVESSA& exercise = world.createObject("ORVESSA").addComponent<ORVESSA>();
};

TEST(Orvessa, AHandBrightensAsItComesCloserToTheEye) {
  struct Case {
    float distance;
    float brightness;
    float volume;  // as the source keeps it (0..1)
  };
  // Brightness is 1 − distance / 0.8 and is not clamped: at 1 m it is −0.25 and reaches the
  // material like that. The volume is the brightness plus 0.05, kept within 0..1 by the source, so
  // 1.05 becomes 1 and −0.2 becomes 0.
  const Case cases[] = {{0.4f, 0.5f, 0.55f}, {0, 1, 1}, {0.8f, 0, 0.05f}, {1, -0.25f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // A new scene for each case keeps the log to the single line of this frame.
    HandsScene s(1);
    s.place(0, {0, 1.6f, c.distance});
    s.world.step(kFrame);
    const engine::Material& m = *s.hand(0).material();
    const float a = c.brightness;
    EXPECT_NEAR(m.getFloat("_Opacity"), a, 1e-6f);
    EXPECT_NEAR(m.getFloat("_OutlineOpacity"), a, 1e-6f);
    EXPECT_TRUE(test_support::near(m.getColor("_ColorTop"), Color{a, a, a, 1}));
    EXPECT_TRUE(
        test_support::near(m.getColor("_ColorBottom"), Color{a / 1.2f, a / 1.2f, a / 1.2f, 1}));
    EXPECT_TRUE(test_support::near(m.getColor("_OutlineColor"), Color{a, a, a, 1}));
    EXPECT_NEAR(s.source.volume(), c.volume, 1e-6f);
    ASSERT_EQ(s.log.lines().size(), 1u);  // the sum, in its shortest text
    EXPECT_NEAR(std::stof(s.log.lines()[0].text), a, 1e-6f);
  }
}

TEST(Orvessa, TheSoundFollowsTheMeanBrightnessAndTheSumIsLogged) {
  HandsScene s(2);
  s.place(0, {0, 1.6f, 0.4f});   // 0.5
  // This hand is behind the eye, but only its distance counts: 1 − 0.2 / 0.8 = 0.75.
  s.place(1, {0, 1.6f, -0.2f});  // 0.75
  s.world.step(kFrame);
  EXPECT_NEAR(s.source.volume(), 0.625f + 0.05f, 1e-6f);
  EXPECT_TRUE(s.log.contains("1.25"));
}

TEST(Orvessa, ScenarioOneSizesTheSphereBetweenTheFirstTwoHands) {
  struct Case {
    Vector3 a, b;
    float coefficient;
    float scale;
  };
  // The scale is the distance between the hands times the coefficient, 0.4 × 0.5 = 0.2 in the
  // first case.
  const Case cases[] = {
      {{-0.2f, 1, 0.3f}, {0.2f, 1, 0.3f}, 0.5f, 0.2f},
      {{0.1f, 1, 0.3f}, {0.1f, 1, 0.3f}, 0.5f, 0},  // touching: no size
      {{-0.2f, 1, 0.3f}, {0.2f, 1, 0.3f}, 0, 0},    // the default coefficient
  };
  for (const Case& c : cases) {
    HandsScene s(3);
    s.exercise.scenario = 1;
    s.exercise.coefficient = c.coefficient;
    s.place(0, c.a);
    s.place(1, c.b);
    // The third hand is far off, so it would visibly shift the midpoint if it were counted.
    s.place(2, {5, 5, 5});
    s.world.step(kFrame);
    EXPECT_TRUE(test_support::near(s.sphere.transform().position(), (c.a + c.b) / 2));
    EXPECT_TRUE(test_support::near(s.sphere.transform().localScale(), Vector3::one() * c.scale));
    EXPECT_TRUE(s.log.lines().empty());
  }
}

TEST(Orvessa, OtherScenariosWriteNothing) {
  for (int scenario : {2, -1}) {
    HandsScene s(2);
    s.exercise.scenario = scenario;
    // With a coefficient of 1 scenario 1 would resize the sphere, so an unchanged scale shows that
    // its branch did not run.
    s.exercise.coefficient = 1;
    s.place(0, {0, 1.6f, 0.4f});
    s.sphere.transform().setPosition({1, 2, 3});
    s.world.step(kFrame);
    // The material gains this property only when scenario 0 writes it, so its absence means that
    // no brightness was set.
    EXPECT_FALSE(s.hand(0).sharedMaterial()->hasProperty("_OutlineOpacity"));
    EXPECT_EQ(s.sphere.transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(s.sphere.transform().localScale(), Vector3::one());
    EXPECT_FLOAT_EQ(s.source.volume(), 0.7f);
    EXPECT_TRUE(s.log.lines().empty());
  }
}

}  // namespace
