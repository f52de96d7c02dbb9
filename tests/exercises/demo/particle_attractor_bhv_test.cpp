// The particle attractor: live particles stop and are pulled to the attractor by a share that
// grows with their age past the threshold; a local-space system is pulled in its own frame.
#include "exercises/demo/particle_attractor_bhv.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/render/particle_system.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Particle;
using engine::ParticleSystem;
using engine::ParticleSystemSimulationSpace;
using engine::Vector3;
using test_support::near;

constexpr float kFrame = 1.0f / 72.0f;

class ParticleAttractorTest : public ::testing::Test {
 protected:
  // A still system (no emission, no speed) with particles of these ages, and an attractor.
  void build(ParticleSystemSimulationSpace space, float threshold, std::vector<float> ages) {
    system = &emitter.addComponent<ParticleSystem>();
    system->setEmissionRate(0);
    system->setStartSpeed(0);
    system->setSimulationSpace(space);
    std::vector<Particle> particles;
    for (float age : ages) {
      Particle p;
      p.position = {static_cast<float>(particles.size()), 0, 0};
      p.startLifetime = 10;
      p.remainingLifetime = 10 * (1 - age);
      particles.push_back(p);
    }
    system->setParticles(particles);
    engine::World::BuildScope scope(world);  // the fields are set before it is created
    auto& a = attractorObject.addComponent<ParticleAttractorBhv>();
    a.AffectedParticles = *system;
    a.ActivationTreshold = threshold;
    attractor = &a;
  }

  std::vector<Particle> live() const {
    std::vector<Particle> out(static_cast<std::size_t>(system->particleCount()));
    system->getParticles(out);
    return out;
  }

  test_support::QuietWorld world;
  engine::SceneObject& emitter = world.createObject("Emitter");
  engine::SceneObject& attractorObject = world.createObject("Attractor");
  ParticleSystem* system = nullptr;
  ParticleAttractorBhv* attractor = nullptr;
};

TEST_F(ParticleAttractorTest, ThePullRisesWithTheSquareOfTheAgePastTheThreshold) {
  build(ParticleSystemSimulationSpace::World, 0.3f, {});
  const struct {
    float age, pull;
  } cases[] = {{0, 0}, {0.2f, 0}, {0.3f, 0}, {0.65f, 0.25f}, {1, 1}};
  for (const auto& c : cases) EXPECT_NEAR(attractor->attraction(c.age), c.pull, 1e-5f) << c.age;
}

TEST_F(ParticleAttractorTest, AtTheDefaultThresholdNothingIsPulled) {
  build(ParticleSystemSimulationSpace::World, 1, {});
  for (float age : {0.0f, 0.5f, 0.99f, 1.0f}) EXPECT_EQ(attractor->attraction(age), 0.0f) << age;
}

TEST_F(ParticleAttractorTest, LiveParticlesStopAndArePulledTowardTheAttractor) {
  attractorObject.transform().setPosition({0, 2, 0});
  build(ParticleSystemSimulationSpace::World, 0.2f, {0.1f, 0.6f, 0.9f});
  std::vector<Particle> before = live();
  for (Particle& p : before) p.velocity = {0, 0, 1};
  system->setParticles(before);
  world.step(kFrame);
  const std::vector<Particle> after = live();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(attractor->activeParticles(), 3);
  for (std::size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].velocity, Vector3::zero());
    const float age = 1 - after[i].remainingLifetime / after[i].startLifetime;
    // Moved by last frame's velocity, then pulled.
    const Vector3 moved = before[i].position + Vector3{0, 0, kFrame};
    EXPECT_TRUE(near(after[i].position, Vector3::lerp(moved, {0, 2, 0}, attractor->attraction(age)),
                     1e-5f));
  }
  EXPECT_TRUE(near(after[0].position, before[0].position + Vector3{0, 0, kFrame}));  // too young
  // Frame by frame the older ones close in.
  for (int i = 0; i < 30; ++i) world.step(kFrame);
  EXPECT_LT(Vector3::distance(live()[2].position, {0, 2, 0}), 0.05f);
}

TEST_F(ParticleAttractorTest, ALocalSystemIsPulledInItsOwnFrame) {
  emitter.transform().setPositionAndRotation({1, 0, 0}, engine::Quaternion::euler(0, 90, 0));
  emitter.transform().setLocalScale({2, 2, 2});
  attractorObject.transform().setPosition({1, 0, 4});
  build(ParticleSystemSimulationSpace::Local, 0, {0.5f});
  world.step(kFrame);
  // Two metres along the system's local -x, which is world +z at twice the scale.
  EXPECT_TRUE(near(attractor->particlesTarget(), {-2, 0, 0}, 1e-4f));
  const Vector3 world0 = emitter.transform().transformPoint(live()[0].position);
  EXPECT_LT(Vector3::distance(world0, {1, 0, 4}), Vector3::distance({1, 0, 0}, {1, 0, 4}));
}

TEST(ParticleAttractor, WithoutASystemItDoesNothing) {
  test_support::QuietWorld world;
  world.createObject("Attractor").addComponent<ParticleAttractorBhv>();
  world.step(kFrame);
}

}  // namespace
