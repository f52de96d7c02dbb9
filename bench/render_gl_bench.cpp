// Frame time of the GL back end on the headless context: a room of boxes, a lit sphere and a
// portal surface, drawn in stereo for the simulated headset into two 512 x 512 eye buffers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "xr/runtime.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 72.0f;
constexpr int kEyeSize = 512;

struct Scene {
  World world;
  std::unique_ptr<GlRenderer> renderer;

  Material& material(std::string_view shader, Color color) {
    Material& m = world.createAsset<Material>(world.service<Shaders>().find(shader));
    m.setColor(color);
    return m;
  }

  void object(const std::string& name, Mesh& mesh, Material& m, Vector3 position,
              Vector3 scale = Vector3::one(), Quaternion rotation = Quaternion::identity()) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(position);
    o.transform().setRotation(rotation);
    o.transform().setLocalScale(scale);
    o.addComponent<MeshFilter>().setSharedMesh(mesh);
    o.addComponent<MeshRenderer>().setSharedMaterial(m);
  }

  // Two portal views (one per eye) drawn each frame by their own cameras when `liveViews`.
  bool build(bool liveViews, std::string& error) {
    renderer = GlRenderer::createHeadless(world, error, kEyeSize, kEyeSize);
    if (!renderer) return false;
    auto& manager = world.service<xr::Runtime>().generalSettings()->manager();
    manager.initializeLoaderSync();
    manager.startSubsystems();
    world.service<RenderSettings>().setAmbientLight({0.25f, 0.25f, 0.3f, 1});

    Mesh& cube = createCubeMesh(world);
    Mesh& sphere = createSphereMesh(world, 0.5f, 32, 24);
    Mesh& quad = createQuadMesh(world, 1.5f, 2.0f);
    Material& walls = material("Mindful/Lit", {0.8f, 0.78f, 0.72f, 1});
    Material& boxes = material("Mindful/Lit", {0.4f, 0.55f, 0.8f, 1});
    // The room: 6 x 3 x 6 m, walls as thin boxes, a grid of crates on the floor.
    object("Floor", cube, walls, {0, -0.05f, 0}, {6, 0.1f, 6});
    object("Ceiling", cube, walls, {0, 3.05f, 0}, {6, 0.1f, 6});
    object("North", cube, walls, {0, 1.5f, 3.05f}, {6, 3, 0.1f});
    object("South", cube, walls, {0, 1.5f, -3.05f}, {6, 3, 0.1f});
    object("East", cube, walls, {3.05f, 1.5f, 0}, {0.1f, 3, 6});
    object("West", cube, walls, {-3.05f, 1.5f, 0}, {0.1f, 3, 6});
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 4; ++j) {
        object("Crate", cube, boxes, {-2.0f + static_cast<float>(i), 0.25f, 0.5f + j * 0.6f},
               {0.4f, 0.5f, 0.4f}, Quaternion::euler(0, static_cast<float>(i * 17 + j * 31), 0));
      }
    }
    object("Sphere", sphere, material("Mindful/Lit", {0.9f, 0.3f, 0.2f, 1}), {0.8f, 1.2f, 1.5f});

    SceneObject& sun = world.createObject("Sun");
    sun.transform().setRotation(Quaternion::euler(50, -30, 0));
    sun.addComponent<Light>().setType(LightType::Directional);
    for (float x : {-1.5f, 1.5f}) {
      SceneObject& lamp = world.createObject("Lamp");
      lamp.transform().setPosition({x, 2.5f, 0});
      Light& light = lamp.addComponent<Light>();
      light.setType(LightType::Point);
      light.setRange(5);
    }

    Material& portal = world.createAsset<Material>(
        world.service<Shaders>().find("Luminarch/Portals/PortalSurface"));
    portal.setInt("_ForceEye", -1);
    for (const char* name : {"_TexLeft", "_TexRight"}) {
      auto& view = world.createAsset<RenderTexture>(kEyeSize, kEyeSize, 24);
      portal.setTexture(name, view);
      if (!liveViews) continue;
      SceneObject& o = world.createObject(std::string("Portal view ") + name);
      o.transform().setPosition({0, 1.5f, -2.5f});
      auto& camera = o.addComponent<Camera>();
      camera.setTargetTexture(view);
      camera.setDepth(-1);
      camera.setClearFlags(CameraClearFlags::SolidColor);
    }
    object("Portal", quad, portal, {0, 1.5f, 2.9f});

    SceneObject& head = world.createObject("Head");
    head.setTag("MainCamera");
    head.transform().setPosition({0, 1.6f, -2.0f});
    auto& camera = head.addComponent<Camera>();
    camera.setClearFlags(CameraClearFlags::SolidColor);
    camera.setNearClipPlane(0.05f);
    world.step(kFrame);  // programs compiled and meshes uploaded outside the timing
    renderer->finish();
    return true;
  }
};

void stereoFrame(benchmark::State& state, bool liveViews) {
  Scene scene;
  std::string error;
  if (!scene.build(liveViews, error)) {
    state.SkipWithError(("no headless OpenGL context: " + error).c_str());
    return;
  }
  for (auto _ : state) {
    scene.world.step(kFrame);
    scene.renderer->finish();
  }
  const GlRenderBackend::Stats& stats = scene.renderer->backend()->stats();
  state.counters["passes"] = stats.passes;
  state.counters["draws"] = stats.drawCalls;
  state.SetLabel(scene.renderer->rendererName());
}

void BM_StereoRoomFrame(benchmark::State& state) { stereoFrame(state, false); }
void BM_StereoRoomFrameWithPortalViews(benchmark::State& state) { stereoFrame(state, true); }

BENCHMARK(BM_StereoRoomFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StereoRoomFrameWithPortalViews)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
