/*
 * Checks particle systems by stepping a world and comparing live counts, positions and lifetimes
 * with values worked out from the frame time of 1/72 s. Two tests compare against a reference
 * instead of fixed numbers: the renderer's bounds against a full scan, and a rarely read system
 * against one read after each step. The last group copies particles out, edits them and writes
 * them back, using a small system filled by hand with emit() or setParticles(). References to
 * components stay valid only while the world that owns them lives, so fixtures declare the world
 * first.
 */
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render_test_support.h"

namespace engine::test {
namespace {

// With a lifetime of 100 s nothing dies unless a test shortens it, so at 10 a second the live
// count is the number emitted so far.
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
  test_support::stepSeconds(world, 1.0f);
  EXPECT_EQ(ps.particleCount(), 10);
  test_support::stepSeconds(world, 0.5f);
  EXPECT_EQ(ps.particleCount(), 15);
}

TEST_F(ParticleTest, StopEndsEmissionAndParticlesRunOutTheirLifetime) {
  ps.setStartLifetime(0.45f);
  test_support::stepSeconds(world, 1.0f);
  const int live = ps.particleCount();
  EXPECT_EQ(live, 5);  // emitted at 0.61, 0.71, 0.81, 0.90 and 1.0 s
  ps.stop();
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.isAlive());
  world.step(kFrame);
  EXPECT_LE(ps.particleCount(), live);
  EXPECT_GT(ps.particleCount(), 0);
  // Longer than the 0.45 s lifetime, so the youngest particle, born in the last step before
  // stop(), is gone too.
  test_support::stepSeconds(world, 0.6f);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isAlive());
}

TEST_F(ParticleTest, ParticlesMoveAtStartSpeedAndRespectTheLimit) {
  ps.setShapeAngle(0);
  ps.setStartSpeed(2);
  ps.setEmissionRate(1000);
  // At 13.9 particles a step the limit is reached in the fourth one, and the count then stays at
  // 50.
  ps.setMaxParticles(50);
  world.step(kFrame);
  EXPECT_EQ(ps.particleCount(), 13);  // 1000/72, rounded down
  test_support::stepSeconds(world, 1.0f);
  EXPECT_EQ(ps.particleCount(), 50);
  // The oldest particles have flown straight ahead for a second.
  float furthest = 0;
  for (const Particle& p : ps.particles()) furthest = std::max(furthest, p.position.z);
  EXPECT_NEAR(furthest, 2.0f, 0.05f);
}

TEST_F(ParticleTest, WorldSpaceParticlesStayWhereTheyWereEmitted) {
  ps.setSimulationSpace(ParticleSystemSimulationSpace::World);
  // With no speed each particle keeps its birth position, so the sign of x tells which emitter
  // position it came from.
  ps.setStartSpeed(0);
  ps.sceneObject().transform().setPosition({3, 0, 0});
  test_support::stepSeconds(world, 0.5f);
  ps.sceneObject().transform().setPosition({-3, 0, 0});
  test_support::stepSeconds(world, 0.5f);
  int left = 0, right = 0;
  for (const Particle& p : ps.particles()) (p.position.x > 0 ? right : left) += 1;
  EXPECT_EQ(right, 5);
  EXPECT_EQ(left, 5);

  auto& renderer = ps.sceneObject().addComponent<ParticleSystemRenderer>();
  const Bounds b = renderer.bounds();
  EXPECT_NEAR(b.min().x, -3.5f, 1e-4f);  // half the start size around each particle
  EXPECT_NEAR(b.max().x, 3.5f, 1e-4f);
}

// The box a full scan of the live particles gives, as the renderer draws them.
Bounds scannedBounds(const ParticleSystem& system) {
  // The system must have at least one live particle, since front() on an empty list is undefined;
  // the caller skips empty frames.
  const auto& all = system.particles();
  Vector3 lo = all.front().position, hi = lo;
  float size = 0.0f;
  for (const Particle& p : all) {
    lo = Vector3::min(lo, p.position);
    hi = Vector3::max(hi, p.position);
    size = std::max(size, p.size);
  }
  Bounds b;
  b.setMinMax(lo, hi);
  // Uses the largest particle size for the whole box, half of it on each side, even if the largest
  // particle is not at the edge.
  b.expand(size);
  return b;
}

TEST_F(ParticleTest, BoundsFollowTheLiveParticlesThroughDeathsEmissionAndWrites) {
  ps.setStartLifetime(0.35f);  // particles die while others are born
  ps.setShapeAngle(60);
  ps.setGravityModifier(0.5f);
  auto& renderer = ps.sceneObject().addComponent<ParticleSystemRenderer>();
  for (int frame = 0; frame < 60; ++frame) {
    // Moves the object before each step, so a box that was not carried along with it would be off
    // by 0.1 a frame.
    ps.sceneObject().transform().setPosition({0.1f * static_cast<float>(frame), 0, 0});
    world.step(kFrame);
    if (frame == 20) ps.emit(3);
    // Cutting the limit to 2 drops live particles without their dying, which may shrink the box;
    // the next frame lifts the limit so it can grow again.
    if (frame == 30) ps.setMaxParticles(2);
    if (frame == 31) ps.setMaxParticles(100);
    if (frame == 40) {
      std::vector<Particle> written(3);
      // One written particle lies far out and another is much larger, so position and size each
      // have to widen the box.
      written[1].position = {-7, 2, 1};
      written[2].size = 4;
      ps.setParticles(written);
    }
    // Neither box means anything without particles, and scannedBounds needs at least one.
    if (ps.particles().empty()) continue;
    const Bounds b = renderer.bounds();
    const Bounds want = scannedBounds(ps);
    // Local particles: the renderer's box is the scanned one moved with the object.
    const Vector3 center = want.center + ps.transform().position();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(b.center[axis], center[axis], 1e-5f) << "frame " << frame;
      EXPECT_NEAR(b.extents[axis], want.extents[axis], 1e-5f) << "frame " << frame;
    }
  }
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
  auto& twin = world.createObject("Twin").addComponent<ParticleSystem>();
  twin.setEmissionRate(10);
  twin.setStartLifetime(100);
  test_support::stepSeconds(world, 1.0f);
  ASSERT_EQ(twin.particleCount(), ps.particleCount());
  for (int i = 0; i < ps.particleCount(); ++i) {
    EXPECT_EQ(ps.particles()[static_cast<std::size_t>(i)].position,
              twin.particles()[static_cast<std::size_t>(i)].position);
  }
}

// Particles move only when read: one read rarely must end where one read every frame does, value
// for value, through deaths, emission, changes of gravity and frame time, truncation, writes and
// stretches without a read longer than the steps a system lets itself owe.
TEST(ParticleSystem, ParticlesReadRarelyMoveExactlyAsParticlesReadEveryFrame) {
  World world;
  const auto make = [&world](const char* name) -> ParticleSystem& {
    auto& ps = world.createObject(name).addComponent<ParticleSystem>();
    // Both systems get the same seed, so any difference comes from when they are read and not from
    // the random numbers.
    ps.setRandomSeed(7);
    ps.setEmissionRate(10);
    ps.setStartLifetime(20);  // longer than the steps the system lets itself owe
    ps.setMaxParticles(500);
    ps.setShapeAngle(40);
    ps.setGravityModifier(0.5f);
    return ps;
  };
  ParticleSystem& watched = make("Watched");
  ParticleSystem& rare = make("Rare");
  // Applies each change to both systems at the same point of the frame, after the step and before
  // the watched one is read.
  const auto both = [&](auto&& change) {
    change(watched);
    change(rare);
  };
  // The only frames at which the rare system's particles are read. The gap from 37 to 1100 leaves
  // 1063 steps without a read.
  const std::vector<int> looks = {20, 37, 1100, 1500, 1700};
  int compared = 0;
  for (int frame = 1; frame <= 1700; ++frame) {
    // Each third step is half as long again, so steps merged as if they were equal would give
    // different values.
    world.step(frame % 3 == 0 ? 1.5f * kFrame : kFrame);
    if (frame == 50) both([](ParticleSystem& ps) { ps.emit(3); });
    // The rare system was last read at frame 37, so its steps up to here must still count with the
    // old gravity of 0.5.
    if (frame == 200) both([](ParticleSystem& ps) { ps.setGravityModifier(-1.25f); });
    if (frame == 600) both([](ParticleSystem& ps) { ps.setStartLifetime(0.3f); });
    // About 100 particles are live by now: 97 emitted in the 9.7 s up to frame 600 plus the 3 from
    // emit(), with a lifetime of 20 s. The new limit therefore really cuts the list.
    if (frame == 800) both([](ParticleSystem& ps) { ps.setMaxParticles(40); });
    if (frame == 1200) {
      both([](ParticleSystem& ps) {
        // Three die while younger particles are born behind them, one lives on.
        std::vector<Particle> written(4);
        // By the next look, 300 frames or about 4.9 s later, the first three have died and the
        // fourth is still alive.
        const float lifetimes[] = {1.0f, 1.5f, 2.0f, 20.0f};
        for (std::size_t i = 0; i < written.size(); ++i) {
          written[i].velocity = {0, 1, static_cast<float>(i)};
          written[i].remainingLifetime = lifetimes[i];
        }
        ps.setParticles(written);
        ps.setStartLifetime(30);
      });
    }
    // This read after each step is what makes the system the reference: it has no steps left over
    // when the next one comes.
    const std::vector<Particle>& every = watched.particles();
    // Those born in this step have not moved yet.
    for (const Particle& p : every) {
      // An unchanged remaining lifetime marks a particle that no step has aged.
      if (p.remainingLifetime == p.startLifetime) {
        EXPECT_EQ(p.position, Vector3::zero());
      }
    }
    if (std::find(looks.begin(), looks.end(), frame) == looks.end()) continue;
    SCOPED_TRACE(frame);
    const std::vector<Particle>& seldom = rare.particles();
    // The sizes must agree before the loop indexes both lists, and an empty list would make the
    // comparison pass without testing anything.
    ASSERT_EQ(seldom.size(), every.size());
    ASSERT_FALSE(every.empty());
    for (std::size_t i = 0; i < every.size(); ++i) {
      // Compares for exact equality with no tolerance, so the late steps must do the same
      // floating-point operations in the same order.
      EXPECT_EQ(seldom[i].position, every[i].position) << "particle " << i;
      EXPECT_EQ(seldom[i].velocity, every[i].velocity) << "particle " << i;
      EXPECT_EQ(seldom[i].remainingLifetime, every[i].remainingLifetime) << "particle " << i;
    }
    ++compared;
  }
  // Catches a look frame that the loop never reached, which would otherwise go unnoticed.
  EXPECT_EQ(compared, static_cast<int>(looks.size()));
}

TEST(ParticleSystem, NonLoopingSystemEmitsForItsDuration) {
  World world;
  auto& ps = world.createObject("Burst").addComponent<ParticleSystem>();
  ps.setLooping(false);
  ps.setDuration(0.5f);
  ps.setEmissionRate(10);
  ps.setStartLifetime(0.25f);
  // Emission stops at 0.5 s and the last particle lives 0.25 s more, well within the 2 s.
  test_support::stepSeconds(world, 2.0f);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0);

  SceneObject& o = world.createObject("Idle");
  // Keeps the object from waking until play-on-awake has been switched off.
  o.setActive(false);
  auto& idle = o.addComponent<ParticleSystem>();
  idle.setPlayOnAwake(false);
  o.setActive(true);
  EXPECT_FALSE(idle.isPlaying());
  idle.play();
  EXPECT_TRUE(idle.isPlaying());
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// The limit of 8 is small enough for a buffer of 12 to exceed it, and the 10 s lifetime outlasts
// the single steps taken here.
class LiveParticlesTest : public ::testing::Test {
 protected:
  LiveParticlesTest() {
    ps.setPlayOnAwake(false);
    ps.setStartLifetime(10);
    ps.setStartSpeed(1);
    ps.setMaxParticles(8);
  }
  World world;
  ParticleSystem& ps = world.createObject("Sparks").addComponent<ParticleSystem>();
};

TEST_F(LiveParticlesTest, GetCopiesAsManyAsFitAndSetReplacesThem) {
  ps.emit(5);
  std::vector<Particle> buffer(static_cast<std::size_t>(ps.maxParticles()));
  ASSERT_EQ(ps.getParticles(buffer), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(buffer[static_cast<std::size_t>(i)].velocity,
              ps.particles()[static_cast<std::size_t>(i)].velocity);
  }
  std::vector<Particle> small(3);
  // A buffer that is too short gets the first particles that fit, and the return value says how
  // many were written.
  EXPECT_EQ(ps.getParticles(small), 3);

  // Moved and stopped, as an attractor does, then written back.
  buffer[0].position = {1, 2, 3};
  buffer[0].velocity = Vector3::zero();
  // Only the first two entries are taken and they replace the five live particles; nothing is
  // appended.
  ps.setParticles(buffer, 2);
  ASSERT_EQ(ps.particleCount(), 2);
  EXPECT_EQ(ps.particles()[0].position, (Vector3{1, 2, 3}));
  world.step(kFrame);
  EXPECT_EQ(ps.particles()[0].position, (Vector3{1, 2, 3}));  // no velocity left
  EXPECT_NEAR(ps.particles()[0].remainingLifetime, 10 - kFrame, 1e-4);
}

TEST_F(LiveParticlesTest, SetKeepsToTheBufferTheCountAndTheLimit) {
  std::vector<Particle> buffer(12);
  for (auto& p : buffer) p.remainingLifetime = p.startLifetime = 1;
  // The live count is the smallest of count, buffer size and the limit of 8, and not below zero:
  // 12 of 12 gives 8, 6 from a buffer of 3 gives 3, and -1 gives none.
  const struct {
    int count;
    std::size_t bufferSize;
    int live;
  } cases[] = {{4, 12, 4}, {12, 12, 8}, {6, 3, 3}, {-1, 12, 0}, {0, 12, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    ps.setParticles(std::span<const Particle>(buffer.data(), c.bufferSize), c.count);
    EXPECT_EQ(ps.particleCount(), c.live);
  }
  // Without a count the whole buffer is offered, and the limit still cuts 12 to 8.
  ps.setParticles(buffer);
  EXPECT_EQ(ps.particleCount(), 8);
}

TEST_F(LiveParticlesTest, AParticleWrittenWithoutLifetimeDiesAtTheNextStep) {
  std::vector<Particle> buffer(2);
  buffer[0].remainingLifetime = 0;
  buffer[1].remainingLifetime = 5;
  ps.setParticles(buffer);
  // Writing does not filter: the particle with no lifetime left counts as live until a step
  // removes it.
  EXPECT_EQ(ps.particleCount(), 2);
  world.step(kFrame);
  ASSERT_EQ(ps.particleCount(), 1);
  EXPECT_NEAR(ps.particles()[0].remainingLifetime, 5 - kFrame, 1e-4);
}

TEST_F(LiveParticlesTest, PositionsAreInTheSimulationSpace) {
  ps.transform().setPosition({0, 0, 10});
  ps.emit(1);
  std::vector<Particle> buffer(1);
  ps.getParticles(buffer);
  EXPECT_TRUE(near(buffer[0].position, Vector3::zero()));  // local: relative to the emitter
  // Empties the system so that the single buffer slot receives the new particle and not the
  // local-space one.
  ps.clear();
  ps.setSimulationSpace(ParticleSystemSimulationSpace::World);
  ps.emit(1);
  ps.getParticles(buffer);
  EXPECT_TRUE(near(buffer[0].position, {0, 0, 10}));
}

}  // namespace
}  // namespace engine::test
