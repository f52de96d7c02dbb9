// The avatar scene drawn: the IK avatar stands with bent knees where its IK put its feet, on the
// ground beside the head-driven one, both seen by the watching camera.
#include "engine/animation/animator.h"
#include "engine/math/quaternion.h"
#include "scenes/avatar_scene.h"
#include "tests/scenes/scene_probe_gl.h"

namespace scenes::test {
namespace {

using engine::HumanBodyBones;
using engine::Vector3;

// The IK avatar's body, lit or in shade; the ground and the warm avatar are not.
bool bluish(engine::Color32 c) { return c.b > c.r + 20 && c.b * 2 > c.r * 3; }

class AvatarSceneGl : public SceneProbeGlTest {
 protected:
  void SetUp() override { load("avatar"); }

  engine::Transform& bone(const char* avatar, HumanBodyBones b) {
    return *world.find(avatar)->getComponent<engine::Animator>()->getBoneTransform(b);
  }
};

TEST_F(AvatarSceneGl, TheIKAvatarStandsWithBentKneesOnTheFeetItsIKPlaced) {
  runUntil(1.5);  // standing still, looking ahead
  const engine::Image image = eye();
  for (const auto& [foot, upper, lower, target] :
       {std::tuple{HumanBodyBones::LeftFoot, HumanBodyBones::LeftUpperLeg,
                   HumanBodyBones::LeftLowerLeg, "LeftFoot IK Target"},
        std::tuple{HumanBodyBones::RightFoot, HumanBodyBones::RightUpperLeg,
                   HumanBodyBones::RightLowerLeg, "RightFoot IK Target"}}) {
    SCOPED_TRACE(target);
    const engine::Transform& placed = world.find(target)->transform();
    // The foot target rests 10 cm over the ground, and the ankle is on it.
    EXPECT_NEAR(placed.position().y, 0.1f, 1e-4f);
    EXPECT_LT(Vector3::distance(bone("IK Avatar", foot).position(), placed.position()), 0.01f);
    // The hips hang lower than the straight legs reach: the knees bend.
    const float bend = engine::Quaternion::angle(bone("IK Avatar", upper).rotation(),
                                                 bone("IK Avatar", lower).rotation());
    EXPECT_GT(bend, 20.0f);
    // There the picture shows the IK avatar's blue body, at the ankle and at the knee.
    for (const Vector3 p : {placed.position(), bone("IK Avatar", lower).position()}) {
      const auto at = pixelOf(p);
      ASSERT_TRUE(at.has_value()) << p.toString();
      const engine::Color32 c = image.at(at->first, at->second);
      EXPECT_TRUE(bluish(c)) << p.toString() << " " << int(c.r) << "," << int(c.g) << ","
                             << int(c.b);
    }
  }
  // The head-driven avatar's knee shows its warm colour, and the ground lies between them.
  const auto knee = pixelOf(bone("Head-Driven Avatar", HumanBodyBones::LeftLowerLeg).position());
  ASSERT_TRUE(knee.has_value());
  const engine::Color32 warm = image.at(knee->first, knee->second);
  EXPECT_GT(warm.r, warm.b + 30);
  const auto between = pixelOf({0, 0, 0.3f});
  ASSERT_TRUE(between.has_value());
  const engine::Color32 ground = image.at(between->first, between->second);
  EXPECT_GE(ground.g, ground.r);
  EXPECT_GE(ground.g, ground.b);
}

TEST_F(AvatarSceneGl, MidStrideOneFootIsLiftedAndItsKneeBendsMore) {
  // Walking forward: find a frame in which a foot is in the air.
  runUntil(9.0);
  ASSERT_TRUE(test_support::stepUntil(
      world, [&] { return world.find("LeftFoot IK Target")->transform().position().y > 0.3f; },
      72));
  renderer->backend()->setDrawing(true);
  world.step(test_support::kFrame);
  const engine::Image image = eye();
  const Vector3 lifted = world.find("LeftFoot IK Target")->transform().position();
  const Vector3 planted = world.find("RightFoot IK Target")->transform().position();
  EXPECT_GT(lifted.y, planted.y + 0.15f);
  const auto angle = [&](HumanBodyBones upper, HumanBodyBones lower) {
    return engine::Quaternion::angle(bone("IK Avatar", upper).rotation(),
                                     bone("IK Avatar", lower).rotation());
  };
  EXPECT_GT(angle(HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg),
            angle(HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg) + 10);
  // The lifted foot is drawn where the IK put it (its joint lies at the edge of the shapes).
  const auto at = pixelOf(bone("IK Avatar", HumanBodyBones::LeftFoot).position());
  ASSERT_TRUE(at.has_value());
  int blue = 0;
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      blue += bluish(image.at(at->first + dx, at->second + dy)) ? 1 : 0;
    }
  }
  EXPECT_GT(blue, 10);
}

}  // namespace
}  // namespace scenes::test
