// Rocks thrown at the user: the first 38 to 42 s after the first frame, then one every 13 to
// 17 s, each from within 100 m of the origin and pushed toward the thrower.
#include "exercises/demo/asteroids.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"

namespace {

using engine::Vector3;
using test_support::kFrame;

// Notes when each copy of the template comes to life.
class Arrival : public engine::Component {
 public:
  std::vector<engine::SceneObject*>* rocks = nullptr;
  std::vector<double>* times = nullptr;

 protected:
  void awake() override {
    if (rocks) rocks->push_back(&sceneObject());
    if (times) times->push_back(world().time().timeAsDouble());
  }
};

class AsteroidsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneObject& rock = world.createTemplate("Rock");
    rock.addComponent<engine::SphereCollider>().setRadius(0.5f);
    rock.addComponent<engine::Rigidbody>().setUseGravity(false);
    auto& arrival = rock.addComponent<Arrival>();
    arrival.rocks = &rocks;
    arrival.times = &times;
    thrower.transform().setPosition({0, 1.5f, 0});
    asteroids.prefab = rock;
  }

  test_support::QuietWorld world;
  engine::SceneObject& thrower = world.createObject("Thrower");
  Asteroids& asteroids = thrower.addComponent<Asteroids>();
  std::vector<engine::SceneObject*> rocks;
  std::vector<double> times;
};

TEST_F(AsteroidsTest, RocksComeOnTheirScheduleForAsLongAsItLives) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    test_support::QuietWorld w;
    w.service<engine::Random>().setSeed(seed);
    engine::SceneObject& rock = w.createTemplate("Rock");
    rock.addComponent<engine::Rigidbody>();
    std::vector<double> at;
    rock.addComponent<Arrival>().times = &at;
    engine::SceneObject& o = w.createObject("Thrower");
    o.addComponent<Asteroids>().prefab = rock;
    w.step(kFrame);  // the first frame
    const double first = w.time().timeAsDouble();
    test_support::stepUntilTime(w, first + 100);
    ASSERT_GE(at.size(), 4u);
    EXPECT_GE(at[0] - first, 38 - kFrame);
    EXPECT_LE(at[0] - first, 42 + 2 * kFrame);
    for (std::size_t i = 1; i < at.size(); ++i) {
      EXPECT_GE(at[i] - at[i - 1], 13 - kFrame) << i;
      EXPECT_LE(at[i] - at[i - 1], 17 + kFrame) << i;
    }
  }
}

TEST_F(AsteroidsTest, EachRockStartsWithinAHundredMetresAndIsPushedAtTheThrower) {
  world.step(kFrame);
  for (int thrown = 0; thrown < 3; ++thrown) {
    SCOPED_TRACE(thrown);
    ASSERT_TRUE(test_support::stepUntil(
        world, [&] { return rocks.size() > static_cast<std::size_t>(thrown); }, 60 * 72));
    engine::SceneObject& rock = *rocks.back();
    EXPECT_EQ(rock.name(), "Rock(Clone)");
    const Vector3 from = rock.transform().position();
    EXPECT_LE(from.magnitude(), 100.0f);
    const Vector3 way = thrower.transform().position() - from;
    test_support::stepFrames(world, 3);  // past the next physics step
    // Pushed for one physics step by three times the way, give or take 5 cm of aim.
    const Vector3 velocity = rock.getComponent<engine::Rigidbody>()->velocity();
    EXPECT_GT(Vector3::dot(velocity.normalized(), way.normalized()), 0.999f);
    const float expected = 3 * way.magnitude() * world.time().fixedDeltaTime();
    EXPECT_NEAR(velocity.magnitude(), expected, expected * 0.01f + 0.01f);
  }
  // They are never taken away.
  test_support::stepSeconds(world, 30);
  for (engine::SceneObject* rock : rocks) EXPECT_TRUE(rock->isAlive());
}

TEST_F(AsteroidsTest, WithoutATemplateNothingIsThrown) {
  asteroids.prefab = nullptr;
  test_support::stepSeconds(world, 60);
  EXPECT_TRUE(asteroids.throwing());
  EXPECT_TRUE(rocks.empty());
}

}  // namespace
