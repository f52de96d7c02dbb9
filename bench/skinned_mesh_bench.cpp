// CPU cost of skinned renderers per frame: 100 humanoid-sized renderers of 22 bones each work out
// their skin matrices (what the GPU back end uploads) and their pose-following bounds. With
// "animated" every bone turns each frame, so the bones' world matrices are rebuilt too, as under
// an animator. Also the cost of baking a body-sized mesh (a portal clone re-bakes each frame).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace {

using namespace engine;

constexpr int kRenderers = 100;
constexpr int kBones = 22;
constexpr int kVerticesPerBone = 100;

// Hips, spine, chest, upper chest, neck, head; shoulder, upper arm, forearm, hand on each side;
// thigh, shin, foot, toes on each side.
constexpr std::array<int, kBones> kParent = {-1, 0,  1,  2, 3,  4,  3,  6, 7,  8,  3,
                                             10, 11, 12, 0, 14, 15, 16, 0, 18, 19, 20};

struct Body {
  SkinnedMeshRenderer* renderer = nullptr;
  std::vector<Transform*> bones;
};

struct Crowd {
  World world;
  Mesh* mesh = nullptr;
  std::vector<Body> bodies;

  Crowd() {
    for (int i = 0; i < kRenderers; ++i) {
      SceneObject& root = world.createObject("Avatar");
      root.transform().setPosition({static_cast<float>(i % 10), 0, static_cast<float>(i / 10)});
      Body body;
      for (int b = 0; b < kBones; ++b) {
        Transform* parent = kParent[b] < 0 ? &root.transform() : body.bones[kParent[b]];
        Transform& bone = world.createObject("Bone", parent).transform();
        bone.setLocalPosition({0.02f * static_cast<float>(b % 3), 0.15f, 0});
        body.bones.push_back(&bone);
      }
      if (mesh == nullptr) mesh = &bodyMesh(root.transform(), body.bones);
      body.renderer = &root.addComponent<SkinnedMeshRenderer>();
      body.renderer->setSharedMesh(*mesh);
      std::vector<Ref<Transform>> refs(body.bones.begin(), body.bones.end());
      body.renderer->setBones(std::move(refs));
      bodies.push_back(std::move(body));
    }
    world.step(1.0f / 72.0f);
  }

  // A cloud of vertices around each bone, each weighted to its bone and the bone's parent.
  Mesh& bodyMesh(const Transform& root, const std::vector<Transform*>& bones) {
    Mesh& m = world.createAsset<Mesh>();
    std::vector<Vector3> vertices;
    std::vector<BoneWeight> weights;
    std::vector<Matrix4x4> bind;
    for (int b = 0; b < kBones; ++b) {
      const Vector3 at = root.inverseTransformPoint(bones[b]->position());
      for (int v = 0; v < kVerticesPerBone; ++v) {
        const float a = static_cast<float>(v) * 0.7f;
        vertices.push_back(at + Vector3{0.05f * std::cos(a), 0.001f * v, 0.05f * std::sin(a)});
        BoneWeight w;
        w.bones = {b, kParent[b] < 0 ? b : kParent[b], 0, 0};
        w.weights = {0.7f, 0.3f, 0, 0};
        weights.push_back(w);
      }
      bind.push_back(bones[b]->worldToLocalMatrix() * root.localToWorldMatrix());
    }
    m.setIndexFormat(Mesh::IndexFormat::UInt32);
    m.setVertices(std::move(vertices));
    m.setBoneWeights(std::move(weights));
    m.setBindposes(std::move(bind));
    m.recalculateBounds();
    return m;
  }

  // Turns every bone of the first `count` bodies (all by default).
  void animate(int frame, int count = kRenderers) {
    const float t = static_cast<float>(frame) * 0.1f;
    for (int i = 0; i < count; ++i) {
      Body& body = bodies[static_cast<std::size_t>(i)];
      for (int b = 0; b < kBones; ++b) {
        body.bones[b]->setLocalRotation(
            Quaternion::euler(10 * std::sin(t + b), 0, 5 * std::cos(t)));
      }
    }
  }
};

void perRenderer(benchmark::State& state) {
  state.counters["ns_per_renderer"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRenderers,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void skinMatrices(benchmark::State& state) {
  Crowd crowd;
  const bool animated = state.range(0) != 0;
  int frame = 0;
  for (auto _ : state) {
    // Posing is the animator's cost; the bones' world matrices are rebuilt in the timed part.
    if (animated) {
      state.PauseTiming();
      crowd.animate(frame++);
      state.ResumeTiming();
    }
    for (const Body& body : crowd.bodies) {
      benchmark::DoNotOptimize(body.renderer->skinMatrices().data());
    }
  }
  perRenderer(state);
}
BENCHMARK(skinMatrices)->ArgName("animated")->Arg(0)->Arg(1);

void skinMatricesAndBounds(benchmark::State& state) {
  Crowd crowd;
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    crowd.animate(frame++);
    state.ResumeTiming();
    for (const Body& body : crowd.bodies) {
      benchmark::DoNotOptimize(body.renderer->skinMatrices().data());
      benchmark::DoNotOptimize(body.renderer->bounds());
    }
  }
  perRenderer(state);
}
BENCHMARK(skinMatricesAndBounds);

void bakeBody(benchmark::State& state) {
  Crowd crowd;
  Mesh& target = crowd.world.createAsset<Mesh>();
  const SkinnedMeshRenderer& renderer = *crowd.bodies.front().renderer;
  int frame = 0;
  for (auto _ : state) {
    crowd.animate(frame++, 1);
    renderer.bakeMesh(target, true);
    benchmark::DoNotOptimize(target.vertices().data());
  }
  state.counters["vertices"] = static_cast<double>(crowd.mesh->vertexCount());
}
BENCHMARK(bakeBody)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
