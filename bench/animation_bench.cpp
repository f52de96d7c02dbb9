// CPU cost of animating 100 humanoids a frame: each animator plays a looping walk clip and
// reaches with both feet and both hands through its inverse-kinematics pass, and its skinned body
// is culled and drawn by a back end that does the CPU side of the GL back end's skinned draws
// (the skin matrices of every skinned renderer it is handed) and draws nothing. Reported per frame
// and per humanoid, for the whole frame, for the animation step alone and for the skin matrices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace {

using engine::AvatarIKGoal;
using engine::Quaternion;
using engine::Vector3;

constexpr float kFrame = 1.0f / 72.0f;
constexpr int kHumanoids = 100;

// Sets all four limb goals near where the walk put them, swaying with time.
class Reach : public engine::Component {
 public:
  float phase = 0;

  void onAnimatorIK(int) override {
    engine::Animator& a = *getComponent<engine::Animator>();
    const float t = world().time().time() + phase;
    const Vector3 sway{0.05f * std::sin(t), 0.08f + 0.05f * std::cos(t), 0.1f};
    for (const auto goal : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftHand,
                            AvatarIKGoal::RightHand}) {
      a.setIKPosition(goal, a.getIKPosition(goal) + sway);
      a.setIKPositionWeight(goal, 1);
      a.setIKRotationWeight(goal, 0.5f);
    }
  }
};

// The recording back end, plus what the GL back end works out on the CPU for each skinned
// renderer of a camera: its skin matrices (once per render step, as they are cached).
class SkinningBackend : public engine::NullRenderBackend {
 public:
  void beginFrame(const engine::FrameInfo& frame) override {
    NullRenderBackend::beginFrame(frame);
    skinnedDrawn = 0;
  }
  void drawCamera(const engine::CameraRenderData& camera) override {
    NullRenderBackend::drawCamera(camera);
    for (engine::Renderer* r : camera.renderers) {
      if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(r)) {
        const auto matrices = skinned->skinMatrices();
        benchmark::DoNotOptimize(matrices.data());
        bones += matrices.size();
        ++skinnedDrawn;
      }
    }
  }
  int skinnedDrawn = 0;
  std::size_t bones = 0;
};

engine::AnimationClip& walkClip(engine::World& world) {
  auto& clip = world.createAsset<engine::AnimationClip>();
  clip.setName("Walk");
  const Vector3 hips = engine::humanoidRestPosition(engine::HumanBodyBones::Hips, 1.75f);
  const auto swing = [](float degrees) { return Quaternion::angleAxis(degrees, Vector3::right()); };
  for (int k = 0; k <= 4; ++k) {
    const float t = 0.25f * static_cast<float>(k);
    const float s = std::sin(2 * engine::kPi * t);
    clip.addPositionKey("Hips", t, hips + Vector3{0, 0.02f * std::fabs(s), 0});
    clip.addRotationKey("Hips", t, Quaternion::angleAxis(5 * s, Vector3::up()));
    clip.addRotationKey("Hips/LeftUpperLeg", t, swing(25 * s));
    clip.addRotationKey("Hips/RightUpperLeg", t, swing(-25 * s));
    clip.addRotationKey("Hips/LeftUpperLeg/LeftLowerLeg", t, swing(20 + 20 * s));
    clip.addRotationKey("Hips/RightUpperLeg/RightLowerLeg", t, swing(20 - 20 * s));
    clip.addRotationKey("Hips/Spine/Chest/LeftShoulder/LeftUpperArm", t, swing(-20 * s));
    clip.addRotationKey("Hips/Spine/Chest/RightShoulder/RightUpperArm", t, swing(20 * s));
  }
  return clip;
}

// 100 walking humanoids on a 10 x 10 grid in front of the main camera.
struct Crowd {
  engine::World world;

  SkinningBackend* backend = nullptr;

  Crowd() {
    world.logger().removeStandardErrorSink();
    auto made = std::make_unique<SkinningBackend>();
    backend = made.get();
    world.service<engine::RenderPipeline>().setBackend(std::move(made));
    engine::SceneObject& eye = world.createObject("Main Camera");
    eye.setTag("MainCamera");
    eye.transform().setPosition({0, 1.6f, -8});
    eye.addComponent<engine::Camera>();
    engine::AnimationClip& walk = walkClip(world);
    for (int i = 0; i < kHumanoids; ++i) {
      engine::HumanoidSettings settings;
      settings.name = "Walker " + std::to_string(i);
      engine::SceneObject& h = engine::buildHumanoid(world, nullptr, settings);
      h.transform().setPosition({static_cast<float>(i % 10) - 4.5f, 0, static_cast<float>(i / 10)});
      auto& animator = *h.getComponent<engine::Animator>();
      animator.addClip(walk);
      animator.setClipTime(0, 0.01f * static_cast<float>(i));
      h.addComponent<Reach>().phase = 0.1f * static_cast<float>(i);
    }
    world.step(kFrame);  // first-frame callbacks
  }
};

void BM_FrameOf100AnimatedHumanoids(benchmark::State& state) {
  Crowd crowd;
  for (auto _ : state) crowd.world.step(kFrame);
  state.counters["per_humanoid"] = benchmark::Counter(
      kHumanoids, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // Every body is seen and skinned each frame.
  state.counters["skinned_drawn"] = crowd.backend->skinnedDrawn;
}
BENCHMARK(BM_FrameOf100AnimatedHumanoids)->Unit(benchmark::kMicrosecond);

void BM_AnimationStepOf100Humanoids(benchmark::State& state) {
  Crowd crowd;
  auto& animation = crowd.world.service<engine::AnimationSystem>();
  for (auto _ : state) animation.animate();
  state.counters["per_humanoid"] =
      benchmark::Counter(animation.animatorCount(), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimationStepOf100Humanoids)->Unit(benchmark::kMicrosecond);

// The skin matrices of the 100 bodies alone, in the pose of one frame.
void BM_SkinMatricesOf100Humanoids(benchmark::State& state) {
  Crowd crowd;
  std::vector<engine::SkinnedMeshRenderer*> bodies;
  crowd.world.findObjectsOfType(bodies);
  std::size_t bones = 0;
  for (auto _ : state) {
    for (engine::SkinnedMeshRenderer* body : bodies) {
      const auto matrices = body->skinMatrices();  // outside a render step: worked out each call
      benchmark::DoNotOptimize(matrices.data());
      bones += matrices.size();
    }
  }
  state.counters["bodies"] = static_cast<double>(bodies.size());
  state.counters["bones_per_body"] =
      static_cast<double>(bones) / static_cast<double>(state.iterations() * bodies.size());
  state.counters["per_humanoid"] = benchmark::Counter(
      static_cast<double>(bodies.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SkinMatricesOf100Humanoids)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
