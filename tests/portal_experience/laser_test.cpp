// The hand lasers: the launcher that creates and removes a laser, and the beam that casts, draws
// and pumps the energy volume while it hits the ceiling.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "portal_experience/laser_start.h"
#include "portal_experience/portal_manager.h"
#include "portal_experience/tarsel_laser.h"
#include "tests/portal_experience/fixtures.h"

namespace portal_experience_test {
namespace {

using engine::Layers;
using engine::LineRenderer;
using engine::LogCapture;
using engine::ParticleSystem;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// The beam's forward axis is turned to world up. World up can't double as the up hint here, being
// parallel to the look direction, so +z fixes the roll instead.
const Quaternion kUp = Quaternion::lookRotation(Vector3::up(), Vector3::forward());

// A live beam at (0, 1, 0) pointing up, with a hit effect of its own (not under the beam), and a
// ceiling plane 2 m above it.
struct BeamScene {
  // The body runs after the members below are built, so the components it sets up already exist.
  // The two particle systems start in opposite states on purpose: sparkle is silent until the beam
  // plays it, and hitSparks plays until a miss stops it. The line starts hidden for the same
  // reason.
  BeamScene() {
    world.logger().removeStandardErrorSink();
    beamObject.transform().setPosition({0, 1, 0});
    beamObject.transform().setRotation(kUp);
    line.setPositionCount(2);
    line.setSharedMaterial(material(world, "Mindful/Laser"));
    line.setEnabled(false);
    sparkle.setPlayOnAwake(false);
    hitSparks.setPlayOnAwake(true);
    beam.MaxLength = 5;
    beam.HitOffset = 0.1f;
    // The two texture lengths differ so that swapped channels would show up in the expected
    // scales.
    beam.MainTextureLength = 2;
    beam.NoiseTextureLength = 3;
    beam.HitEffect = hitEffect;
  }

  // The box is 0.02 m thick around y = 3, so its underside lies at 2.99 and the beam from y = 1 is
  // 1.99 m long. A test that leaves this call out gets a miss.
  SceneObject& ceiling(const std::string& tag = "Ceiling", int layer = Layers::kRoom) {
    return makeTarget(world, "Plane", {0, 3, 0}, {4, 0.02f, 4}, layer, tag);
  }
  engine::Material& lineMaterial() { return *line.material(); }

  // Members are built in the order they are declared: the world comes before the objects it
  // creates, and each object before its components.
  engine::World world;
  PortalManager::Statics& visit = PortalManager::statics(world);
  SceneObject& beamObject = world.createObject("Beam");
  LineRenderer& line = beamObject.addComponent<LineRenderer>();
  ParticleSystem& sparkle = beamObject.addComponent<ParticleSystem>();
  SceneObject& hitEffect = world.createObject("HitEffect");
  ParticleSystem& hitSparks = hitEffect.addComponent<ParticleSystem>();
  Tarsel_Laser& beam = beamObject.addComponent<Tarsel_Laser>();
};

// Tests with a single situation use this fixture. The table tests build a BeamScene for each case
// instead, because the volume and the beam's state would carry over from one case to the next.
struct BeamTest : ::testing::Test, BeamScene {};

TEST_F(BeamTest, OnTheCeilingDrawsToTheHitPlacesTheEffectAndPumps) {
  ceiling();
  LogCapture capture(world.logger());
  world.step(kFrame);

  const Vector3 hit{0, 2.99f, 0};  // the underside of the plane's box
  EXPECT_TRUE(near(line.getPosition(0), {0, 1, 0}));
  EXPECT_TRUE(near(line.getPosition(1), hit));
  // HitOffset lifts the effect off the surface along the hit normal, which points down: 2.99 - 0.1
  // = 2.89.
  EXPECT_TRUE(near(hitEffect.transform().position(), {0, 2.89f, 0}));
  EXPECT_TRUE(near(hitEffect.transform().forward(), {0, -1, 0}));  // faces along the hit normal
  EXPECT_TRUE(sparkle.isPlaying());
  EXPECT_TRUE(line.enabled());  // a line that starts hidden shows from the first step on
  EXPECT_FLOAT_EQ(visit._volume, 0.001f);
  EXPECT_TRUE(capture.contains("hit tag Plane/Plane anchor/Plane room"));
  // x and z hold the tiling of the main and noise textures, each its own length factor times the
  // 1.99 m of the beam. y and w stay at 1, so the textures repeat along the beam but not across
  // it.
  EXPECT_NEAR(beam.textureLengths().x, 2 * 1.99f, 1e-4f);
  EXPECT_NEAR(beam.textureLengths().z, 3 * 1.99f, 1e-4f);
  EXPECT_FLOAT_EQ(beam.textureLengths().y, 1);
  EXPECT_FLOAT_EQ(beam.textureLengths().w, 1);
  // The texture scales a frame shows are those of the step before.
  EXPECT_EQ(lineMaterial().getTextureScale("_MainTex"), (Vector2{1, 1}));
  // A second step is needed before the material shows the scales computed in the first. It also
  // pumps once more, hence 0.002 below.
  world.step(kFrame);
  EXPECT_NEAR(lineMaterial().getTextureScale("_MainTex").x, 2 * 1.99f, 1e-4f);
  EXPECT_NEAR(lineMaterial().getTextureScale("_Noise").x, 3 * 1.99f, 1e-4f);
  EXPECT_FLOAT_EQ(lineMaterial().getTextureScale("_Noise").y, 1);
  EXPECT_FLOAT_EQ(visit._volume, 0.002f);
}

// Three frames turn 0.5 into 0.503 while pumping and 0.497 while draining. The sign comes from
// readyToClose and the tag decides whether anything changes at all.
TEST(Beam, TheVolumeChangesOnlyOnTheCeilingAndDrainsOnceReadyToClose) {
  struct Case {
    const char* name;
    const char* tag;
    bool readyToClose;
    float perFrame;
  };
  const Case cases[] = {
      {"ceiling", "Ceiling", false, 0.001f},
      {"ceiling, ready to close", "Ceiling", true, -0.001f},
      {"another object on the room layer", "Untagged", false, 0},
      {"another object, ready to close", "Untagged", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeamScene scene;
    scene.ceiling(c.tag);
    // Starting halfway leaves room in both directions, so neither end of the range can hide a
    // change.
    scene.visit._volume = 0.5f;
    scene.visit.readyToClose = c.readyToClose;
    runFrames(scene.world, 3);
    EXPECT_NEAR(scene.visit._volume, 0.5f + 3 * c.perFrame, 1e-6f);
    // The beam stops at the object whatever its tag is; the tag matters for the volume alone.
    EXPECT_TRUE(near(scene.line.getPosition(1), {0, 2.99f, 0}));
  }
}

// With nothing to hit, the end point is 1 + 5 = 6 m high. The effect sits exactly there, without
// HitOffset, as there is no surface to lift it from. The texture lengths use the full 5 m.
TEST_F(BeamTest, AMissEndsTheLineMaxLengthAheadAndStopsTheHitEffect) {
  world.step(kFrame);
  EXPECT_FALSE(hitSparks.isPlaying());
  EXPECT_TRUE(near(line.getPosition(1), {0, 6, 0}));
  EXPECT_TRUE(near(hitEffect.transform().position(), {0, 6, 0}));
  EXPECT_FLOAT_EQ(beam.textureLengths().x, 2 * 5.0f);
  EXPECT_FLOAT_EQ(beam.textureLengths().z, 3 * 5.0f);
  EXPECT_FLOAT_EQ(visit._volume, 0);
}

// The ceiling exists but is out of reach, so the beam ends in the air at 1 + 1.5 = 2.5 m and must
// not pump.
TEST_F(BeamTest, TheRayIsCutAtMaxLength) {
  beam.MaxLength = 1.5f;  // the plane is 1.99 m away
  ceiling();
  world.step(kFrame);
  EXPECT_TRUE(near(line.getPosition(1), {0, 2.5f, 0}));
  EXPECT_FLOAT_EQ(visit._volume, 0);
}

// Without the flag the effect faces down along the hit normal, as the first test shows. With it
// the effect faces up like the beam, so the two settings are half a turn apart.
TEST_F(BeamTest, UseLaserRotationTurnsTheHitEffectWithTheBeam) {
  ceiling();
  beam.useLaserRotation = true;
  world.step(kFrame);
  EXPECT_LT(Quaternion::angle(hitEffect.transform().rotation(), kUp), 0.01f);
}

// Both targets carry the Ceiling tag and differ by layer. The chakra laser has to pass through the
// nearer room plane to reach the underside of the marker at 4 - 0.05 = 3.95 m.
TEST(Beam, TheChakraLaserSeesOnlyTheChakraLayer) {
  struct Case {
    bool chakraLaser;
    Vector3 end;
  };
  // A room plane at 3 m and a chakra marker box above it at 4 m.
  const Case cases[] = {{false, {0, 2.99f, 0}}, {true, {0, 3.95f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chakraLaser ? "chakra laser" : "room laser");
    BeamScene scene;
    scene.ceiling();
    makeTarget(scene.world, "Marker", {0, 4, 0}, {0.1f, 0.1f, 0.1f}, Layers::kChakra, "Ceiling");
    scene.beam.ChakraLaser = c.chakraLaser;
    scene.world.step(kFrame);
    EXPECT_TRUE(near(scene.line.getPosition(1), c.end));
  }
}

TEST_F(BeamTest, DisablePrepareFreezesTheBeam) {
  ceiling();
  world.step(kFrame);
  ASSERT_TRUE(sparkle.isPlaying());
  // Played by hand so that its state is known before the freeze; otherwise the later check would
  // depend on what the hit did to it.
  hitSparks.play();
  const float volume = visit._volume;
  beam.DisablePrepare();
  EXPECT_TRUE(beam.frozen());
  EXPECT_FALSE(line.enabled());
  EXPECT_FALSE(sparkle.isPlaying());
  EXPECT_TRUE(hitSparks.isPlaying());  // the hit effect is left alone

  // A beam that still updated would move its first point to x = 1, so the old start point below
  // proves that drawing has stopped.
  beamObject.transform().setPosition({1, 1, 0});
  runFrames(world, 5);
  EXPECT_FALSE(line.enabled());  // not re-shown: the one-time enabling has happened
  EXPECT_TRUE(near(line.getPosition(0), {0, 1, 0}));
  EXPECT_FLOAT_EQ(visit._volume, volume);
}

// The line is normally switched on in the first step. A freeze that comes earlier has to suppress
// that as well, or a removed laser would flash up.
TEST_F(BeamTest, DisablePrepareBeforeTheFirstStepKeepsTheLineHidden) {
  ceiling();
  beam.DisablePrepare();
  runFrames(world, 3);
  EXPECT_FALSE(line.enabled());
  EXPECT_FLOAT_EQ(visit._volume, 0);
}

// ---------------------------------------------------------------------------------------------
// Launcher

// A launcher under a hand, its fire point 5 cm ahead and turned up, its ray effect and the laser
// template; a ceiling above.
struct LauncherTest : ::testing::Test {
  // The fire point ends up at (0, 1, 0.05) in the world, since neither the hand nor the launcher
  // is turned.
  LauncherTest() {
    world.logger().removeStandardErrorSink();
    hand.transform().setPosition({0, 1, 0});
    firePoint.transform().setLocalPosition({0, 0, 0.05f});
    firePoint.transform().setLocalRotation(kUp);
    launcher.FirePoint = firePoint;
    launcher.RayParticles = rayParticles;
    launcher.Prefabs.emplace_back(makeLaserTemplate(world, 5));
    makeTarget(world, "Plane", {0, 3, 0}, {4, 0.02f, 4}, Layers::kRoom, "Ceiling");
  }

  // Collects every laser found in the world, frozen ones included. The template doesn't count: the
  // tests expect an empty list while it exists.
  std::vector<Tarsel_Laser*> lasers() const {
    std::vector<Tarsel_Laser*> out;
    world.findObjectsOfType(out);
    return out;
  }

  engine::World world;
  PortalManager::Statics& visit = PortalManager::statics(world);
  SceneObject& hand = world.createObject("Hand");
  SceneObject& launcherObject = world.createObject("LaserStart", &hand.transform());
  SceneObject& firePoint = world.createObject("FirePoint", &launcherObject.transform());
  SceneObject& rayParticles = world.createObject("RayParticles", &launcherObject.transform());
  LaserStart& launcher = launcherObject.addComponent<LaserStart>();
};

// The ray effect is switched off first so that its activation can be seen. The laser must become a
// child of the launcher, which makes it follow the hand.
TEST_F(LauncherTest, FiringTwiceMakesOneLaserAtTheFirePoint) {
  rayParticles.setActive(false);
  launcher.Fire(true);
  launcher.Fire(true);
  ASSERT_EQ(lasers().size(), 1u);
  SceneObject* laser = launcher.instance();
  ASSERT_NE(laser, nullptr);
  EXPECT_EQ(laser->transform().parent(), &launcherObject.transform());
  EXPECT_TRUE(near(laser->transform().position(), {0, 1, 0.05f}));
  EXPECT_LT(Quaternion::angle(laser->transform().rotation(), kUp), 0.01f);
  EXPECT_TRUE(launcher.fire);
  EXPECT_TRUE(rayParticles.activeSelf());

  world.step(kFrame);
  // One frame adds 0.001 for each beam, so this value also rules out a second laser pumping
  // unseen.
  EXPECT_FLOAT_EQ(visit._volume, 0.001f);
}

TEST_F(LauncherTest, StoppingTwiceFreezesTheLaserAndRemovesItOneSecondLater) {
  launcher.Fire(true);
  world.step(kFrame);
  // The pointer is valid only while the laser exists, so it is last used before the delay runs
  // out.
  Tarsel_Laser* laser = lasers().at(0);
  launcher.Fire(false);
  launcher.Fire(false);
  EXPECT_FALSE(launcher.fire);
  EXPECT_FALSE(rayParticles.activeSelf());
  EXPECT_TRUE(laser->frozen());

  const float volume = visit._volume;
  // The two waits of 0.9 s and 0.2 s lie on either side of the one-second removal, which pins the
  // delay down to between 0.9 and 1.1 s.
  runUntil(world, world.time().timeAsDouble() + 0.9);
  EXPECT_EQ(lasers().size(), 1u);
  EXPECT_FLOAT_EQ(visit._volume, volume);  // a frozen laser no longer pumps
  runUntil(world, world.time().timeAsDouble() + 0.2);
  EXPECT_TRUE(lasers().empty());
}

// A launcher that has never fired is already stopped, so the call changes nothing. The ray effect
// even stays on, whereas a stop after firing switches it off.
TEST_F(LauncherTest, TheFirstStopDoesNothing) {
  launcher.Fire(false);
  EXPECT_TRUE(rayParticles.activeSelf());
  EXPECT_TRUE(lasers().empty());
}

TEST_F(LauncherTest, FiringAgainWithinTheSecondReplacesTheFrozenLaserAtOnce) {
  launcher.Fire(true);
  world.step(kFrame);
  launcher.Fire(false);
  world.step(kFrame);
  launcher.Fire(true);
  // Read without a step in between: the old laser has to be gone as soon as Fire returns.
  const std::vector<Tarsel_Laser*> now = lasers();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_FALSE(now[0]->frozen());
  // 1.5 s is well past the moment at which the first laser's removal was due.
  runUntil(world, world.time().timeAsDouble() + 1.5);
  EXPECT_EQ(lasers().size(), 1u);  // the replacement is not caught by the old delay
}

}  // namespace
}  // namespace portal_experience_test
