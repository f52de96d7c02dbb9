// The hand pump: spawning the orb on the first raise, the strokes that fill the volume (at most
// 0.01 a frame), the reset before the first pump, later strokes adding nothing, and the automatic
// and cardboard modes.
#include "portal_experience/shield.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "portal_experience/orb_controller.h"
#include "tests/portal_experience/fixtures.h"
#include "tests/support/log_capture.h"

namespace portal_experience_test {
namespace {

using engine::SceneObject;
using engine::Vector3;
using Phase = Shield::shieldPhase;

constexpr float kHeadY = 1.7f;

class ShieldTest : public ::testing::Test {
 protected:
  ShieldTest() {
    head.transform().setPosition({0.4f, kHeadY, -0.2f});
    shield.Camera = head.transform();
    shield.left = left.transform();
    shield.right = right.transform();
    shield.Prefab = orbTemplate();
    hands(-0.85f);
  }

  SceneObject& orbTemplate() {
    SceneObject& t = world.createTemplate("Orb");
    auto& core = world.createObject("Core", &t.transform()).addComponent<engine::MeshRenderer>();
    core.setSharedMaterial(material(world, "Mindful/Particles"));
    auto& shell = world.createObject("Shell", &t.transform()).addComponent<engine::MeshRenderer>();
    shell.setSharedMaterial(material(world, "Mindful/Unlit"));
    auto& orb = t.addComponent<orbController>();
    orb.MR = core;
    orb.MR2 = shell;
    t.addComponent<engine::AudioSource>();
    return t;
  }

  // Both hands at `height` relative to the head, level, `apart` metres apart.
  void hands(float height, float apart = 0.1f, float tilt = 0) {
    left.transform().setPosition({0.4f - apart / 2, kHeadY + height + tilt / 2, 0});
    right.transform().setPosition({0.4f + apart / 2, kHeadY + height - tilt / 2, 0});
  }
  void frameAt(float height, float apart = 0.1f, float tilt = 0) {
    hands(height, apart, tilt);
    world.step(kFrame);
  }
  // A stroke from `top` to `bottom` in steps of `step` metres a frame, then one frame more.
  void stroke(float top, float bottom, float step) {
    for (float e = top; e > bottom; e -= step) frameAt(e);
    frameAt(bottom);
    frameAt(bottom);
  }
  float soundVolume() const {
    return shield.current->getComponent<engine::AudioSource>()->volume();
  }

  test_support::QuietWorld world;
  engine::LogCapture log{world.logger()};
  SceneObject& head = world.createObject("Head");
  SceneObject& left = world.createObject("Left");
  SceneObject& right = world.createObject("Right");
  Shield& shield = world.createObject("Shield").addComponent<Shield>();
};

TEST_F(ShieldTest, TheFirstRaiseSpawnsTheOrbUnderTheHead) {
  frameAt(-0.85f, 0.4f);  // hands at the sides
  EXPECT_FALSE(shield.current);
  EXPECT_EQ(shield.phase, Phase::none);
  frameAt(0.3f, 0.1f);
  ASSERT_TRUE(shield.current);
  EXPECT_EQ(shield.current->sceneObject().name(), "Orb(Clone)");
  EXPECT_FLOAT_EQ(shield.current->transform().localScale().x, 0.8f);
  EXPECT_FLOAT_EQ(shield.previousHeight, 0.3f);
  EXPECT_EQ(shield.phase, Phase::top);
  EXPECT_EQ(shield.AS.get(), shield.current->getComponent<engine::AudioSource>());
  EXPECT_EQ(shield.current->parent.get(), &head.transform());
  world.step(kFrame);  // the orb places itself at the head's x and z, half its height
  EXPECT_TRUE(nearEach(shield.current->transform().position(), {0.4f, kHeadY * 0.5f, -0.2f}));
  EXPECT_FALSE(shield.current->parent);
}

TEST_F(ShieldTest, NoStrokeStartsWithHandsApartLowOrUneven) {
  const struct {
    float height, apart, tilt;
  } cases[] = {{0.3f, 0.25f, 0}, {0.1f, 0.1f, 0}, {0.3f, 0.1f, 0.4f}};
  for (const auto& c : cases) {
    frameAt(c.height, c.apart, c.tilt);
    EXPECT_EQ(shield.phase, Phase::none);
    EXPECT_FALSE(shield.current);
  }
}

TEST_F(ShieldTest, ADownwardStrokeAddsTheDepthReachedAtMostAHundredthAFrame) {
  frameAt(0.3f);
  frameAt(0.32f);  // rising adds nothing
  EXPECT_FLOAT_EQ(shield.volume, 0);
  frameAt(0.25f);  // 0.05 m down in one frame: capped
  EXPECT_NEAR(shield.volume, 0.01f, 1e-6f);
  frameAt(0.246f);
  EXPECT_NEAR(shield.volume, 0.014f, 1e-6f);
  EXPECT_NEAR(shield.AS->volume(), shield.volume, 1e-6f);
  world.step(kFrame);  // the orb's strength and sound follow
  EXPECT_NEAR(shield.current->multiplier, 0.014f, 1e-6f);
  EXPECT_NEAR(soundVolume(), 0.014f, 1e-6f);
}

TEST_F(ShieldTest, AFullStrokeIsOnePumpAndASecondStrokeAddsNothing) {
  frameAt(0.3f);
  stroke(0.3f, -0.5f, 0.004f);
  // 0.3 m above the head down to 0.45 m below, less the two frames that cross the head and the
  // -0.45 m line.
  EXPECT_EQ(shield.number, 1);
  EXPECT_EQ(shield.phase, Phase::none);
  EXPECT_GT(shield.volume, 0.73f);
  EXPECT_LE(shield.volume, 0.75f);
  const float filled = shield.volume;

  frameAt(0.3f);
  EXPECT_EQ(shield.phase, Phase::top);
  stroke(0.3f, -0.5f, 0.004f);
  EXPECT_EQ(shield.number, 2);
  EXPECT_FLOAT_EQ(shield.volume, filled);
  EXPECT_EQ(shield.current->transform().localScale().x, 0.8f);  // still the first orb
}

TEST_F(ShieldTest, LosingTheLevelBeforeTheFirstPumpStartsOver) {
  frameAt(0.3f);
  for (float e = 0.3f; e > -0.2f; e -= 0.005f) frameAt(e);
  ASSERT_EQ(shield.phase, Phase::side);
  ASSERT_GT(shield.volume, 0.4f);
  frameAt(-0.2f, 0.1f, 0.4f);  // one hand 0.4 m above the other
  EXPECT_EQ(shield.phase, Phase::none);
  EXPECT_FLOAT_EQ(shield.volume, 0);
  // The pump writes 0; the orb, now decaying, takes its 0.01 off in its own frame right after.
  EXPECT_NEAR(shield.current->multiplier, -0.01f, 1e-6f);
  EXPECT_TRUE(shield.current->ChillOut);
  EXPECT_FLOAT_EQ(soundVolume(), 0);
  EXPECT_FLOAT_EQ(shield.previousHeight, 100);  // uneven hands leave the lowest height alone

  // After a first pump nothing starts over.
  frameAt(0.3f);
  stroke(0.3f, -0.5f, 0.004f);
  ASSERT_EQ(shield.number, 1);
  const float filled = shield.volume;
  frameAt(-0.6f, 0.1f, 0.5f);
  EXPECT_FLOAT_EQ(shield.volume, filled);
}

TEST_F(ShieldTest, AutomaticModeSkipsTheGesture) {
  frameAt(0.3f);
  stroke(0.3f, 0.1f, 0.004f);
  const float before = shield.volume;
  shield.autoPumpIt = true;
  stroke(0.1f, -0.6f, 0.004f);
  // Without cardboard the volume stays and the phase with it.
  EXPECT_FLOAT_EQ(shield.volume, before);
  EXPECT_EQ(shield.phase, Phase::top);
  EXPECT_EQ(shield.number, 0);
  frameAt(0, 0.1f, 0.5f);  // uneven hands still end the phase
  EXPECT_EQ(shield.phase, Phase::none);
}

TEST_F(ShieldTest, CardboardNudgesTheVolumeEachFrame) {
  frameAt(0.3f);
  shield.current->transform().setPosition({1, 2, 3});
  shield.cardBoard = true;
  shield.autoPumpIt = true;
  shield.volume = 0.5f;
  test_support::stepFrames(world, 10);
  EXPECT_NEAR(shield.volume, 0.51f, 1e-5f);
  EXPECT_TRUE(nearEach(shield.current->transform().localPosition(), Vector3::zero()));
  shield.autoPumpIt = false;
  frameAt(-0.85f, 0.4f);
  EXPECT_NEAR(shield.volume, 0.505f, 1e-5f);
  test_support::stepFrames(world, 200);
  EXPECT_FLOAT_EQ(shield.volume, 0);  // never below empty
}

TEST_F(ShieldTest, OverflowingSwitchesTheAimOffAndClampsToFull) {
  SceneObject& aim = world.createObject("Aim");
  shield.PumpAim = aim;
  frameAt(0.3f);
  shield.cardBoard = true;
  shield.autoPumpIt = true;
  shield.volume = 1;
  world.step(kFrame);
  EXPECT_FALSE(aim.activeSelf());
  EXPECT_FLOAT_EQ(shield.volume, 1);
}

TEST_F(ShieldTest, AStrokeWithoutAnOrbSpawnsItInTheTopPhase) {
  shield.phase = Phase::top;
  frameAt(0.2f);
  ASSERT_TRUE(shield.current);
  EXPECT_TRUE(log.contains("Instance 2"));
  EXPECT_EQ(shield.AS.get(), shield.current->getComponent<engine::AudioSource>());
}

}  // namespace
}  // namespace portal_experience_test
