// CPU cost of a frame of 100 IK avatars: each walks a circle under a scripted head and hands; its
// rig root follows the head's IK target, both procedural feet probe the ground and step, and its
// humanoid reaches for the head, hand and foot targets in the inverse-kinematics pass. Reported
// per frame and per avatar, with the skinned bodies culled and handed to the recording (null)
// render back end, and without bodies (the rigs and skeletons alone).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "exercises/body/ik_foot_solver.h"
#include "exercises/body/ik_target_follow_vr_rig.h"
#include "exercises/body/rig_targets_ik.h"

namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

constexpr float kFrame = 1.0f / 72.0f;
constexpr int kAvatars = 100;

// The tracked user of one avatar: walking a circle of 1 m at 0.8 m/s, hands swinging.
class ScriptedUser : public engine::Component {
 public:
  engine::Ref<Transform> head, left, right;
  float phase = 0;

 protected:
  void update() override {
    const float t = world().time().time() * 0.8f + phase;
    const Vector3 at{std::cos(t), 1.7f, std::sin(t)};
    const Quaternion facing = Quaternion::lookRotation({-std::sin(t), 0, std::cos(t)});
    head->setLocalPosition(at);
    head->setLocalRotation(facing);
    const float swing = 0.15f * std::sin(3 * t);
    left->setLocalPosition(at + facing * Vector3{-0.2f, -0.85f, swing});
    right->setLocalPosition(at + facing * Vector3{0.2f, -0.85f, -swing});
  }
};

struct Crowd {
  engine::World world;

  explicit Crowd(bool bodies) {
    world.logger().removeStandardErrorSink();
    world.service<engine::RenderPipeline>();
    engine::SceneObject& eye = world.createObject("Main Camera");
    eye.setTag("MainCamera");
    eye.transform().setPosition({0, 20, -25});
    eye.transform().lookAt(Vector3{0, 0, 10});
    eye.addComponent<engine::Camera>();
    engine::SceneObject& ground = world.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 12});
    ground.transform().setLocalScale({40, 1, 40});
    ground.addComponent<engine::BoxCollider>();

    engine::World::BuildScope scope(world);
    for (int i = 0; i < kAvatars; ++i) {
      engine::SceneObject& stage = world.createObject("Stage " + std::to_string(i));
      stage.transform().setPosition(
          {3.0f * static_cast<float>(i % 10) - 13.5f, 0, 3.0f * static_cast<float>(i / 10)});
      auto target = [&](const char* name) -> Transform& {
        return world.createObject(name, &stage.transform()).transform();
      };
      Transform& head = target("Tracked Head");
      Transform& left = target("Tracked LeftHand");
      Transform& right = target("Tracked RightHand");
      auto& user = stage.addComponent<ScriptedUser>();
      user.head = head;
      user.left = left;
      user.right = right;
      user.phase = 0.37f * static_cast<float>(i);

      engine::HumanoidSettings settings;
      settings.name = "IK Avatar " + std::to_string(i);
      settings.body = bodies;
      engine::SceneObject& avatar = engine::buildHumanoid(world, &stage.transform(), settings);
      auto& rig = avatar.addComponent<IKTargetFollowVRRig>();
      rig.head = {head, target("Head IK Target"), {0, -0.1f, -0.08f}, {}};
      rig.leftHand = {left, target("LeftHand IK Target"), {}, {}};
      rig.rightHand = {right, target("RightHand IK Target"), {}, {}};
      rig.headBodyPositionOffset = {0, -1.6f, 0};

      IKFootSolver* pair[2] = {};
      for (int side = 0; side < 2; ++side) {
        Transform& foot = target(side == 0 ? "LeftFoot IK Target" : "RightFoot IK Target");
        foot.setLocalPosition({side == 0 ? -0.1f : 0.1f, 0, 0});
        auto& solver = foot.sceneObject().addComponent<IKFootSolver>();
        solver.terrainLayer = engine::layerBit(engine::Layers::kDefault);
        solver.body = avatar.transform();
        solver.rayStartYOffset = 0.5f;
        pair[side] = &solver;
        feet.push_back(&solver);
      }
      pair[0]->otherFoot = *pair[1];
      pair[1]->otherFoot = *pair[0];

      auto& limbs = avatar.addComponent<RigTargetsIK>();
      limbs.head = rig.head.ikTarget;
      limbs.leftHand = rig.leftHand.ikTarget;
      limbs.rightHand = rig.rightHand.ikTarget;
      limbs.leftFoot = pair[0]->transform();
      limbs.rightFoot = pair[1]->transform();
    }
  }
  std::vector<IKFootSolver*> feet;

  // Feet in the air now: the rigs walk, they do not slide.
  int stepping() const {
    int n = 0;
    for (const IKFootSolver* f : feet) n += f->IsMoving() ? 1 : 0;
    return n;
  }
  void warmUp() {
    for (int i = 0; i < 72; ++i) world.step(kFrame);  // a second of walking: the feet step
  }
};

void frames(benchmark::State& state, bool bodies) {
  Crowd crowd(bodies);
  crowd.warmUp();
  long stepping = 0;
  for (auto _ : state) {
    crowd.world.step(kFrame);
    stepping += crowd.stepping();
  }
  state.counters["feet_in_the_air"] =
      static_cast<double>(stepping) / static_cast<double>(state.iterations());
  state.counters["per_avatar"] = benchmark::Counter(
      kAvatars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameOf100IKAvatars(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_FrameOf100IKAvatars)->Unit(benchmark::kMicrosecond);

void BM_FrameOf100IKRigsWithoutBodies(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_FrameOf100IKRigsWithoutBodies)->Unit(benchmark::kMicrosecond);

void BM_AnimationStepOf100IKAvatars(benchmark::State& state) {
  Crowd crowd(true);
  crowd.warmUp();
  auto& animation = crowd.world.service<engine::AnimationSystem>();
  for (auto _ : state) animation.animate();
  state.counters["per_avatar"] = benchmark::Counter(
      kAvatars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimationStepOf100IKAvatars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
