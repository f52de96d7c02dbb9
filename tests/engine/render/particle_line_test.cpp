/*
 * Steps a world at a fixed frame time and checks particle emission, lifetime, movement and
 * simulation space, then the point list of a line renderer and the named properties of a visual
 * effect. The particle tests share a fixture whose system emits 10 particles a second. Expected
 * counts follow from the number of whole frames stepped, so they depend on the frame time of 1/72
 * s.
 */
#include <gtest/gtest.h>

#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/visual_effect.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

void runFor(World& world, float seconds) {
  // Rounds instead of truncating, so a quotient just under a whole number does not lose a frame: 1
  // s gives 72 steps, 0.5 s gives 36.
  const int frames = mathf::roundToInt(seconds / kFrame);
  for (int i = 0; i < frames; ++i) world.step(kFrame);
}

// The lifetime of 100 s outlasts the stepped time, so unless a test shortens it the live count
// equals the number emitted. The world is declared before the system because the reference is
// initialised from it.
class ParticleTest : public ::testing::Test {
 protected:
  ParticleTest() {
    ps.setEmissionRate(10);
    ps.setStartLifetime(100);
  }
  World world;
  ParticleSystem& ps = world.createObject("Sparks").addComponent<ParticleSystem>();
};

TEST_F(ParticleTest, PlaysOnAwakeAndEmitsAtTheRate) {
  EXPECT_TRUE(ps.isPlaying());
  runFor(world, 1.0f);
  EXPECT_EQ(ps.particleCount(), 10);
  runFor(world, 0.5f);
  EXPECT_EQ(ps.particleCount(), 15);
}

TEST_F(ParticleTest, StopEndsEmissionAndParticlesRunOutTheirLifetime) {
  ps.setStartLifetime(0.45f);
  runFor(world, 1.0f);
  const int live = ps.particleCount();
  EXPECT_EQ(live, 5);  // emitted at 0.61, 0.71, 0.81, 0.90 and 1.0 s
  ps.stop();
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.isAlive());
  world.step(kFrame);
  EXPECT_LE(ps.particleCount(), live);
  EXPECT_GT(ps.particleCount(), 0);
  // 0.6 s is more than the 0.45 s lifetime, so even the particle born in the last step before
  // stop() has died by the end.
  runFor(world, 0.6f);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isAlive());
}

TEST_F(ParticleTest, ParticlesMoveAtStartSpeedAndRespectTheLimit) {
  ps.setShapeAngle(0);
  ps.setStartSpeed(2);
  ps.setEmissionRate(1000);
  // Emission at this rate would pass 50 in the fourth step (4000/72 is 55), so the limit holds the
  // count for the rest of the second.
  ps.setMaxParticles(50);
  world.step(kFrame);
  EXPECT_EQ(ps.particleCount(), 13);  // 1000/72, rounded down
  runFor(world, 1.0f);
  EXPECT_EQ(ps.particleCount(), 50);
  // The oldest particles have flown straight ahead for a second.
  float furthest = 0;
  for (const Particle& p : ps.particles()) furthest = std::max(furthest, p.position.z);
  // Speed 2 for one second gives 2 units along z; particles of the first step survive because a
  // full system does not replace its oldest.
  EXPECT_NEAR(furthest, 2.0f, 0.05f);
}

TEST_F(ParticleTest, WorldSpaceParticlesStayWhereTheyWereEmitted) {
  ps.setSimulationSpace(ParticleSystemSimulationSpace::World);
  // Without speed a particle's x shows only where the emitter stood when it was born: five at 3 in
  // the first half second, five at -3 in the second.
  ps.setStartSpeed(0);
  ps.sceneObject().transform().setPosition({3, 0, 0});
  runFor(world, 0.5f);
  ps.sceneObject().transform().setPosition({-3, 0, 0});
  runFor(world, 0.5f);
  int left = 0, right = 0;
  for (const Particle& p : ps.particles()) (p.position.x > 0 ? right : left) += 1;
  EXPECT_EQ(right, 5);
  EXPECT_EQ(left, 5);

  auto& renderer = ps.sceneObject().addComponent<ParticleSystemRenderer>();
  const Bounds b = renderer.bounds();
  EXPECT_NEAR(b.min().x, -3.5f, 1e-4f);  // half the start size around each particle
  EXPECT_NEAR(b.max().x, 3.5f, 1e-4f);
}

// Neither system sets a seed, so both run on the default one; rate and lifetime must match the
// fixture's for the lists to line up.
TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
  auto& twin = world.createObject("Twin").addComponent<ParticleSystem>();
  twin.setEmissionRate(10);
  twin.setStartLifetime(100);
  runFor(world, 1.0f);
  ASSERT_EQ(twin.particleCount(), ps.particleCount());
  for (int i = 0; i < ps.particleCount(); ++i) {
    EXPECT_EQ(ps.particles()[static_cast<std::size_t>(i)].position,
              twin.particles()[static_cast<std::size_t>(i)].position);
  }
}

TEST(ParticleSystem, NonLoopingSystemEmitsForItsDuration) {
  World world;
  auto& ps = world.createObject("Burst").addComponent<ParticleSystem>();
  ps.setLooping(false);
  ps.setDuration(0.5f);
  ps.setEmissionRate(10);
  ps.setStartLifetime(0.25f);
  // Emission ends at 0.5 s and the last particle dies about 0.25 s later, so 2 s leaves the system
  // both stopped and empty.
  runFor(world, 2.0f);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0);

  SceneObject& o = world.createObject("Idle");
  // The object is inactive while the component is added, so play-on-awake is already off when it
  // becomes active.
  o.setActive(false);
  auto& idle = o.addComponent<ParticleSystem>();
  idle.setPlayOnAwake(false);
  o.setActive(true);
  EXPECT_FALSE(idle.isPlaying());
  idle.play();
  EXPECT_TRUE(idle.isPlaying());
}

TEST(LineRenderer, PositionsAreSetAndReadByIndex) {
  World world;
  LogCapture log(world.logger());
  SceneObject& o = world.createObject("Laser");
  o.transform().setPosition({0, 0, 10});
  auto& line = o.addComponent<LineRenderer>();
  EXPECT_EQ(line.positionCount(), 0);
  line.setPositionCount(3);
  line.setPosition(0, {1, 0, 0});
  line.setPosition(2, {0, 4, 0});
  EXPECT_EQ(line.getPosition(0), (Vector3{1, 0, 0}));
  EXPECT_EQ(line.getPosition(1), Vector3::zero());
  EXPECT_EQ(line.getPosition(2), (Vector3{0, 4, 0}));

  // With three points index 3 is just past the end. This write and the read at -1 below each log
  // one line, and the read returns zero.
  line.setPosition(3, {9, 9, 9});
  EXPECT_EQ(line.getPosition(-1), Vector3::zero());
  EXPECT_EQ(log.lines().size(), 2u);

  // Shrinking drops points from the end and keeps the earlier ones.
  line.setPositionCount(2);
  EXPECT_EQ(line.positionCount(), 2);
  EXPECT_EQ(line.getPosition(0), (Vector3{1, 0, 0}));

  // World-space points ignore the transform; local ones follow it.
  line.setWidth(0.2f);
  // The box grows by half the width on each side: the point at x = 1 with width 0.2 reaches 1.1.
  EXPECT_NEAR(line.bounds().max().x, 1.1f, 1e-5f);
  EXPECT_NEAR(line.bounds().center.z, 0.0f, 1e-5f);
  line.setUseWorldSpace(false);
  EXPECT_NEAR(line.bounds().center.z, 10.0f, 1e-5f);
}

TEST(VisualEffect, PropertiesExistOnceSet) {
  World world;
  auto& fx = world.createObject("Aura").addComponent<VisualEffect>();
  EXPECT_FALSE(fx.hasFloat("Intensity"));
  // Reading a property that was never set gives zero and does not fail.
  EXPECT_FLOAT_EQ(fx.getFloat("Intensity"), 0.0f);
  fx.setFloat("Intensity", 2);
  fx.setVector2("Size", {1, 2});
  fx.setVector3("Centre", {1, 2, 3});
  Gradient g;
  g.setKeys({{Color::red(), 0}, {Color::blue(), 1}}, {});
  fx.setGradient("Tint", g);
  EXPECT_TRUE(fx.hasFloat("Intensity"));
  EXPECT_FLOAT_EQ(fx.getFloat("Intensity"), 2);
  // Names are looked up by type, so a float called Intensity is not found as a Vector2.
  EXPECT_FALSE(fx.hasVector2("Intensity"));
  EXPECT_EQ(fx.getVector2("Size"), (Vector2{1, 2}));
  EXPECT_EQ(fx.getVector3("Centre"), (Vector3{1, 2, 3}));
  EXPECT_TRUE(fx.hasGradient("Tint"));
  EXPECT_EQ(fx.getGradient("Tint"), g);
}

}  // namespace
}  // namespace engine::test
