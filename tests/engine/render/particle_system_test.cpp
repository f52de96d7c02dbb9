// Live particles read and written by components (an attractor pulls them toward a point).
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include <vector>

#include "render_test_support.h"

namespace engine::test {
namespace {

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
  EXPECT_EQ(ps.getParticles(small), 3);

  // Moved and stopped, as an attractor does, then written back.
  buffer[0].position = {1, 2, 3};
  buffer[0].velocity = Vector3::zero();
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
  ps.setParticles(buffer);
  EXPECT_EQ(ps.particleCount(), 8);
}

TEST_F(LiveParticlesTest, AParticleWrittenWithoutLifetimeDiesAtTheNextStep) {
  std::vector<Particle> buffer(2);
  buffer[0].remainingLifetime = 0;
  buffer[1].remainingLifetime = 5;
  ps.setParticles(buffer);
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
  ps.clear();
  ps.setSimulationSpace(ParticleSystemSimulationSpace::World);
  ps.emit(1);
  ps.getParticles(buffer);
  EXPECT_TRUE(near(buffer[0].position, {0, 0, 10}));
}

}  // namespace
}  // namespace engine::test
