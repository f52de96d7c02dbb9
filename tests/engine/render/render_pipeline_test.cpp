#include "engine/render/render_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/camera_pipeline_settings.h"
#include "engine/render/debug_draw.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_texture_pool.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

// A camera at the origin looking along +z, and the recording back end.
class PipelineTest : public ::testing::Test {
 protected:
  PipelineTest() { cameraObject.setTag("MainCamera"); }

  std::vector<Renderer*> drawnBy(const Camera& c) const {
    const auto* record = backend().lastDrawOf(c);
    if (!record) return {};
    auto span = backend().renderers(*record);
    return {span.begin(), span.end()};
  }
  NullRenderBackend& backend() const {
    return dynamic_cast<NullRenderBackend&>(pipeline.backend());
  }

  World world;
  RenderPipeline& pipeline = world.service<RenderPipeline>();
  Mesh& cube = cubeMesh(world);
  SceneObject& cameraObject = world.createObject("Main Camera");
  Camera& camera = cameraObject.addComponent<Camera>();
};

TEST_F(PipelineTest, CullingMarksOnlyRenderersInTheFrustumAndMask) {
  camera.setCullingMask(~layerBit(Layers::kSphere));
  MeshRenderer& ahead = meshObject(world, cube, "Ahead", {0, 0, 10});
  MeshRenderer& behind = meshObject(world, cube, "Behind", {0, 0, -10});
  MeshRenderer& aside = meshObject(world, cube, "Aside", {100, 0, 10});
  MeshRenderer& edge = meshObject(world, cube, "Edge", {5.9f, 0, 10});  // crosses the right plane
  MeshRenderer& masked = meshObject(world, cube, "Masked", {0, 0, 20}, Layers::kSphere);
  MeshRenderer& room = meshObject(world, cube, "Room", {0, 1, 30}, Layers::kRoom);

  EXPECT_FALSE(ahead.isVisible());  // nothing rendered yet
  world.step(kFrame);
  EXPECT_TRUE(ahead.isVisible());
  EXPECT_TRUE(edge.isVisible());
  EXPECT_TRUE(room.isVisible());
  EXPECT_FALSE(behind.isVisible());
  EXPECT_FALSE(aside.isVisible());
  EXPECT_FALSE(masked.isVisible());
  // Opaque renderers front to back.
  EXPECT_EQ(drawnBy(camera), (std::vector<Renderer*>{&ahead, &edge, &room}));

  // Each render step starts afresh.
  ahead.transform().setPosition({0, 0, -10});
  world.step(kFrame);
  EXPECT_FALSE(ahead.isVisible());
  EXPECT_TRUE(edge.isVisible());

  // Disabled renderers leave the list and read as not visible.
  edge.setEnabled(false);
  EXPECT_FALSE(edge.isVisible());
  world.step(kFrame);
  EXPECT_EQ(drawnBy(camera), (std::vector<Renderer*>{&room}));
  EXPECT_EQ(pipeline.renderers().size(), 5u);
}

TEST_F(PipelineTest, ABackEndThatDrawsNoRenderersStillLeavesVisibilityAsBefore) {
  MeshRenderer& ahead = meshObject(world, cube, "Ahead", {0, 0, 10});
  MeshRenderer& behind = meshObject(world, cube, "Behind", {0, 0, -10});
  EXPECT_TRUE(backend().drawsRenderers());
  backend().setRecordsRenderers(false);
  EXPECT_FALSE(pipeline.backend().drawsRenderers());
  world.step(kFrame);
  EXPECT_TRUE(ahead.isVisible());
  EXPECT_FALSE(behind.isVisible());
  ASSERT_NE(backend().lastDrawOf(camera), nullptr);
  EXPECT_TRUE(drawnBy(camera).empty());

  ahead.transform().setPosition({0, 0, -10});
  behind.transform().setPosition({0, 0, 10});
  world.step(kFrame);
  EXPECT_FALSE(ahead.isVisible());
  EXPECT_TRUE(behind.isVisible());

  // Recording again lists them in order from the next frame on.
  backend().setRecordsRenderers(true);
  world.step(kFrame);
  EXPECT_EQ(drawnBy(camera), (std::vector<Renderer*>{&behind}));
}

// The same scene twice, one pipeline listing its renderers and one only tracking visibility.
// Where the second is first asked about a renderer that has not moved since the last frame
// (late, during a frame, after enabling it), it must answer as the first does.
struct VisibilityScene {
  explicit VisibilityScene(bool listed) {
    dynamic_cast<NullRenderBackend&>(pipeline.backend()).setRecordsRenderers(listed);
    eye.addComponent<Camera>().setDepth(0);
    side.transform().setRotation(Quaternion::euler(0, 90, 0));  // looks along +x
    Camera& sideCamera = side.addComponent<Camera>();
    sideCamera.setDepth(1);
    sideCamera.setCullingMask(layerBit(Layers::kRoom));
    for (int i = 0; i < 4; ++i) {
      renderers.push_back(&meshObject(world, cube, "R" + std::to_string(i), {0, 0, -10},
                                      i == 3 ? Layers::kRoom : 0));
    }
    late = &meshObject(world, cube, "Late", {0, 0, 10});
    late->setEnabled(false);
    // Asked while the side camera is about to render: the eye camera's view counts already.
    pipeline.beginCameraRendering.addListener([this](RenderContext&, Camera& c) {
      if (&c == side.getComponent<Camera>() && askDuringFrame) {
        duringFrame = renderers[2]->isVisible();
      }
    });
  }

  World world;
  RenderPipeline& pipeline = world.service<RenderPipeline>();
  Mesh& cube = cubeMesh(world);
  SceneObject& eye = world.createObject("Eye");
  SceneObject& side = world.createObject("Side");
  std::vector<MeshRenderer*> renderers;
  MeshRenderer* late = nullptr;
  bool askDuringFrame = false;
  bool duringFrame = false;
};

TEST(VisibilityWithoutLists, FirstAnswersAreThoseOfAListingPipeline) {
  VisibilityScene listed(true), tracked(false);
  // Per frame: where each renderer goes before the frame renders. Each is first asked about
  // after the frame of its index, and renderer 2 also during frames 2 to 4, so neither of those
  // frames moves it; frame 3 renders nothing, it only enables the late renderer.
  const std::vector<std::vector<Vector3>> moves = {
      {{0, 0, 10}, {0, 0, -10}, {0, 0, -10}, {10, 0, 0}},
      {{0, 0, -10}, {0, 0, 10}, {0, 0, 10}, {0, 0, 10}},
      {{0, 0, 10}, {0, 0, 10}, {0, 0, 10}, {10, 0, 0}},
      {{0, 0, 10}, {0, 0, 10}, {0, 0, 10}, {10, 0, 0}},
      {{0, 0, -10}, {10, 0, 0}, {0, 0, 10}, {-10, 0, 0}},
  };
  for (std::size_t frame = 0; frame < moves.size(); ++frame) {
    for (VisibilityScene* scene : {&listed, &tracked}) {
      for (std::size_t i = 0; i < 4; ++i) {
        scene->renderers[i]->transform().setPosition(moves[frame][i]);
      }
      scene->askDuringFrame = frame >= 2;
      if (frame == 3) {
        scene->late->setEnabled(true);  // after the last frame rendered: not seen yet
      } else {
        scene->world.step(kFrame);
      }
    }
    for (std::size_t i = 0; i < 4; ++i) {
      if (i > frame) continue;
      EXPECT_EQ(tracked.renderers[i]->isVisible(), listed.renderers[i]->isVisible())
          << "renderer " << i << " after frame " << frame;
    }
    EXPECT_EQ(tracked.late->isVisible(), listed.late->isVisible()) << "after frame " << frame;
    EXPECT_EQ(tracked.duringFrame, listed.duringFrame) << "during frame " << frame;
  }
  tracked.world.step(kFrame);
  listed.world.step(kFrame);
  EXPECT_TRUE(listed.late->isVisible());
  EXPECT_TRUE(tracked.late->isVisible());
}

TEST_F(PipelineTest, AFrameThatListedEveryRendererAnswersForItself) {
  MeshRenderer& prop = meshObject(world, cube, "Prop", {0, 0, -10});
  backend().setRecordsRenderers(false);
  world.step(kFrame);
  backend().setRecordsRenderers(true);
  world.step(kFrame);  // tests every renderer: the prop, behind the camera, was not seen
  prop.transform().setPosition({0, 0, 10});
  EXPECT_FALSE(prop.isVisible());
  backend().setRecordsRenderers(false);
  world.step(kFrame);
  EXPECT_TRUE(prop.isVisible());
}

TEST_F(PipelineTest, RenderersWithoutGeometryAreNeverSeen) {
  SceneObject& o = world.createObject("Empty");
  o.transform().setPosition({0, 0, 5});
  auto& bare = o.addComponent<MeshRenderer>();  // no mesh filter
  world.step(kFrame);
  EXPECT_FALSE(bare.isVisible());
  o.addComponent<MeshFilter>().setSharedMesh(cube);
  world.step(kFrame);
  EXPECT_TRUE(bare.isVisible());
}

TEST_F(PipelineTest, BlendedRenderersDrawAfterOpaqueOnesBackToFront) {
  Material& glass = world.createAsset<Material>(world.service<Shaders>().find("Unlit/Transparent"));
  MeshRenderer& nearGlass = meshObject(world, cube, "NearGlass", {0, 0, 5});
  MeshRenderer& farGlass = meshObject(world, cube, "FarGlass", {0, 0, 50});
  MeshRenderer& wall = meshObject(world, cube, "Wall", {0, 0, 60});
  nearGlass.setSharedMaterial(glass);
  farGlass.setSharedMaterial(glass);
  world.step(kFrame);
  EXPECT_EQ(drawnBy(camera), (std::vector<Renderer*>{&wall, &farGlass, &nearGlass}));
}

TEST_F(PipelineTest, CamerasRenderInAscendingDepthThenCreationOrder) {
  Camera& late = world.createObject("Late").addComponent<Camera>();
  late.setDepth(5);
  Camera& early = world.createObject("Early").addComponent<Camera>();
  early.setDepth(-1);
  Camera& tie = world.createObject("Tie").addComponent<Camera>();  // depth 0, after camera
  Camera& off = world.createObject("Off").addComponent<Camera>();
  off.setEnabled(false);

  std::vector<Camera*> begun;
  pipeline.beginCameraRendering.addListener(
      [&](RenderContext&, Camera& c) { begun.push_back(&c); });
  world.step(kFrame);
  const std::vector<Camera*> expected{&early, &camera, &tie, &late};
  EXPECT_EQ(begun, expected);
  std::vector<Camera*> drawn;
  for (const auto& d : backend().draws()) drawn.push_back(d.camera);
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(backend().framesBegun(), 1);
  EXPECT_EQ(backend().framesEnded(), 1);
}

TEST_F(PipelineTest, RenderSingleCameraInsideAnotherCamerasBeginEvent) {
  auto& target = world.createAsset<RenderTexture>(64, 64, 24);
  Camera& portal = world.createObject("Portal Camera").addComponent<Camera>();
  portal.setEnabled(false);  // rendered only on demand
  portal.setTargetTexture(&target);
  portal.setCullingMask(layerBit(Layers::kRoom));
  MeshRenderer& room = meshObject(world, cube, "Room", {0, 0, 10}, Layers::kRoom);
  MeshRenderer& prop = meshObject(world, cube, "Prop", {0, 0, 12});

  std::vector<std::pair<Camera*, Camera*>> begun;  // camera, context camera
  pipeline.beginCameraRendering.addListener([&](RenderContext& ctx, Camera& c) {
    begun.emplace_back(&c, ctx.camera());
    if (&c == &camera) pipeline.renderSingleCamera(ctx, portal);
  });
  world.step(kFrame);

  EXPECT_EQ(begun,
            (std::vector<std::pair<Camera*, Camera*>>{{&camera, &camera}, {&portal, &portal}}));
  const auto& draws = backend().draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].camera, &portal);  // drawn before the camera it appears in
  EXPECT_EQ(draws[0].target, &target);
  EXPECT_EQ(draws[0].nesting, 1);
  EXPECT_TRUE(target.isCreated());
  EXPECT_EQ(drawnBy(portal), (std::vector<Renderer*>{&room}));
  EXPECT_EQ(draws[1].camera, &camera);
  EXPECT_EQ(drawnBy(camera), (std::vector<Renderer*>{&room, &prop}));
}

TEST_F(PipelineTest, ACameraCannotRenderInsideItself) {
  LogCapture log(world.logger());
  pipeline.beginCameraRendering.addListener(
      [&](RenderContext& ctx, Camera& c) { pipeline.renderSingleCamera(ctx, c); });
  world.step(kFrame);
  EXPECT_EQ(backend().draws().size(), 1u);
  EXPECT_TRUE(log.containsSubstring("already being rendered"));
}

TEST_F(PipelineTest, StereoCamerasCullAgainstBothEyes) {
  camera.setStereoEnabled(true);
  // Each eye looks 40° outwards, so together they see what the mono view does not.
  for (auto [eye, yaw] : {std::pair{StereoEye::Left, -40.0f}, std::pair{StereoEye::Right, 40.0f}}) {
    camera.setStereoViewMatrix(
        eye, Matrix4x4::scale({1, 1, -1}) *
                 Matrix4x4::trs({}, Quaternion::euler(0, yaw, 0), Vector3::one()).inverse());
  }
  MeshRenderer& left = meshObject(world, cube, "Left", {-10, 0, 10});
  MeshRenderer& right = meshObject(world, cube, "Right", {10, 0, 10});
  world.step(kFrame);
  EXPECT_TRUE(left.isVisible());
  EXPECT_TRUE(right.isVisible());
  EXPECT_TRUE(backend().lastDrawOf(camera)->stereo);

  // Cameras that may not render to the headset draw mono.
  cameraObject.addComponent<CameraPipelineSettings>().setAllowXRRendering(false);
  world.step(kFrame);
  EXPECT_FALSE(left.isVisible());
  EXPECT_FALSE(backend().lastDrawOf(camera)->stereo);
}

TEST_F(PipelineTest, CullingMatrixOverrideDecidesVisibility) {
  MeshRenderer& ahead = meshObject(world, cube, "Ahead", {0, 0, 10});
  camera.setCullingMatrix(Matrix4x4::perspective(60, 1, 0.3f, 1000) * Matrix4x4::scale({1, 1, -1}) *
                          Matrix4x4::translate({0, 0, 100}));  // as if standing at z = −100
  MeshRenderer& backThere = meshObject(world, cube, "Back", {0, 0, -50});
  world.step(kFrame);
  EXPECT_TRUE(ahead.isVisible());
  EXPECT_TRUE(backThere.isVisible());
  camera.resetCullingMatrix();
  world.step(kFrame);
  EXPECT_FALSE(backThere.isVisible());
}

// Inverts nothing; records what it was given and copies through.
class Effect : public Component {
 public:
  std::vector<std::pair<RenderTexture*, RenderTexture*>> calls;
  void onRenderImage(RenderTexture* source, RenderTexture* destination) override {
    calls.emplace_back(source, destination);
    world().service<RenderPipeline>().blit(source, destination);
  }
};

TEST_F(PipelineTest, ImageEffectsRunAfterAllCamerasOnTheirCamerasOutput) {
  auto& effect = cameraObject.addComponent<Effect>();
  auto& pool = world.service<RenderTexturePool>();
  world.step(kFrame);
  ASSERT_EQ(effect.calls.size(), 1u);
  RenderTexture* source = effect.calls[0].first;
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(backend().draws()[0].target, source);  // the camera drew into the effect's input
  EXPECT_NE(effect.calls[0].second, nullptr);
  EXPECT_EQ(backend().blitsThisFrame(), 2);  // the effect's, then onto the screen
  EXPECT_EQ(pool.inUseCount(), 0u);

  const std::size_t pooled = pool.size();
  test_support::stepFrames(world, 5);
  EXPECT_EQ(pool.size(), pooled);  // the buffers are reused frame after frame

  effect.setEnabled(false);
  world.step(kFrame);
  EXPECT_EQ(backend().draws()[0].target, nullptr);
  EXPECT_EQ(effect.calls.size(), 6u);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// The recording back end, also keeping what the additions put into each camera's data.
class ExtrasBackend : public NullRenderBackend {
 public:
  struct Extras {
    Camera* camera;
    RenderTexture* target;
    RenderTexture* depthNormals;
    int msaaSamples;
    std::size_t debugLines;
  };
  void drawCamera(const CameraRenderData& data) override {
    extras.push_back(
        {data.camera, data.target, data.depthNormals, data.msaaSamples, data.debugLines.size()});
    NullRenderBackend::drawCamera(data);
  }
  std::vector<Extras> extras;
};

class RenderPipelineTest : public ::testing::Test {
 protected:
  RenderPipelineTest() {
    auto made = std::make_unique<ExtrasBackend>();
    backend = made.get();
    pipeline.setBackend(std::move(made));
    cameraObject.setTag("MainCamera");
  }

  // One frame, with the records of that frame only.
  void frame() {
    backend->extras.clear();
    world.step(kFrame);
  }

  World world;
  RenderPipeline& pipeline = world.service<RenderPipeline>();
  RenderTexturePool& pool = world.service<RenderTexturePool>();
  ExtrasBackend* backend = nullptr;
  SceneObject& cameraObject = world.createObject("Main Camera");
  Camera& camera = cameraObject.addComponent<Camera>();
};

// --- Image-effect passes ---

class PerFrameOnly : public Component {
 public:
  int frames = 0;
  void update() override { ++frames; }
};

class CopiesImages : public Component {
 public:
  int calls = 0;
  void onRenderImage(RenderTexture* source, RenderTexture* destination) override {
    ++calls;
    world().service<RenderPipeline>().blit(source, destination);
  }
};

// Overrides through its base.
class DerivedCopier : public CopiesImages {};

// Overrides where the engine cannot name the callback; the base version tells it after one pass.
class HiddenNoFilter : public Component {
 protected:
  void onRenderImage(RenderTexture* source, RenderTexture* destination) override {
    Component::onRenderImage(source, destination);
  }
};

template <class T>
void addTo(SceneObject& o) {
  o.addComponent<T>();
}

TEST_F(RenderPipelineTest, OnlyComponentsThatFilterImagesCostAPassFromTheFirstFrame) {
  struct Case {
    const char* name;
    void (*add)(SceneObject&);
    bool pass;
  };
  const Case cases[] = {
      {"a component with no callbacks", &addTo<Component>, false},
      {"a component with only a per-frame callback", &addTo<PerFrameOnly>, false},
      {"a component that copies images", &addTo<CopiesImages>, true},
      {"one whose base copies images", &addTo<DerivedCopier>, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& o = world.createObject("Camera");
    Camera& cam = o.addComponent<Camera>();
    cam.setDepth(10);
    c.add(o);
    frame();
    ASSERT_EQ(backend->extras.size(), 2u);
    const auto& drawn = backend->extras[1];
    EXPECT_EQ(drawn.camera, &cam);
    EXPECT_EQ(drawn.target != nullptr, c.pass);  // an effect buffer instead of the screen
    EXPECT_EQ(backend->blitsThisFrame(), c.pass ? 2 : 0);
    EXPECT_EQ(pool.inUseCount(), 0u);
    world.destroyImmediate(o);
  }
}

TEST_F(RenderPipelineTest, ACallbackTheEngineCannotSeeCostsOnePassAndThenNone) {
  cameraObject.addComponent<HiddenNoFilter>();
  frame();
  EXPECT_NE(backend->extras[0].target, nullptr);
  EXPECT_EQ(backend->blitsThisFrame(), 1);  // its input goes straight on to the screen
  frame();
  EXPECT_EQ(backend->extras[0].target, nullptr);
  EXPECT_EQ(backend->blitsThisFrame(), 0);
}

TEST_F(RenderPipelineTest, CopiesOfACameraKeepWhetherItsComponentsFilterImages) {
  cameraObject.addComponent<PerFrameOnly>();
  SceneObject& copy = world.instantiate(cameraObject);
  frame();
  ASSERT_EQ(backend->extras.size(), 2u);
  for (const auto& e : backend->extras) EXPECT_EQ(e.target, nullptr);
  EXPECT_EQ(copy.getComponent<PerFrameOnly>()->frames, 1);
}

// --- The depth-and-normals texture ---

TEST_F(RenderPipelineTest, DepthNormalsTextureOnlyForCamerasThatAskAndPublishedAsAGlobal) {
  Shaders& shaders = world.service<Shaders>();
  frame();
  EXPECT_EQ(backend->extras[0].depthNormals, nullptr);
  EXPECT_EQ(pool.size(), 0u);

  camera.setDepthTextureMode(DepthTextureMode::DepthNormals);
  frame();
  RenderTexture* texture = backend->extras[0].depthNormals;
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(texture->isCreated());
  EXPECT_EQ(texture->width(), pipeline.screenWidth());
  EXPECT_EQ(texture->height(), pipeline.screenHeight());
  EXPECT_TRUE(texture->isHDR());  // normals are signed, depth is in world units
  EXPECT_GT(texture->depthBits(), 0);
  EXPECT_EQ(shaders.getGlobalTexture("_CameraDepthNormalsTexture"), texture);
  EXPECT_EQ(pool.inUseCount(), 0u);  // given back at the end of the render step

  frame();
  EXPECT_EQ(backend->extras[0].depthNormals, texture);  // reused frame after frame
  EXPECT_EQ(pool.size(), 1u);
}

TEST_F(RenderPipelineTest, DepthNormalsFollowTheTargetAndEachCameraHasItsOwn) {
  auto& target = world.createAsset<RenderTexture>(40, 20, 24);
  Camera& second = world.createObject("Second").addComponent<Camera>();
  second.setDepth(1);
  second.setTargetTexture(&target);
  camera.setDepthTextureMode(DepthTextureMode::Depth);
  second.setDepthTextureMode(DepthTextureMode::Depth | DepthTextureMode::DepthNormals);
  frame();
  ASSERT_EQ(backend->extras.size(), 2u);
  RenderTexture* first = backend->extras[0].depthNormals;
  RenderTexture* own = backend->extras[1].depthNormals;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(first, own);
  EXPECT_EQ(own->width(), 40);
  EXPECT_EQ(own->height(), 20);
  // Image effects and later materials see the last camera's.
  EXPECT_EQ(world.service<Shaders>().getGlobalTexture("_CameraDepthNormalsTexture"), own);
}

TEST_F(RenderPipelineTest, CopiedCamerasKeepTheirDepthTextureMode) {
  camera.setDepthTextureMode(DepthTextureMode::DepthNormals);
  Camera& other = world.createObject("Other").addComponent<Camera>();
  other.copyFrom(camera);
  EXPECT_EQ(other.depthTextureMode(), DepthTextureMode::DepthNormals);
  EXPECT_EQ(world.instantiate(cameraObject).getComponent<Camera>()->depthTextureMode(),
            DepthTextureMode::DepthNormals);
}

// --- Multisampling of the eye buffers ---

TEST_F(RenderPipelineTest, StereoCamerasAskForTheHeadsetsSamplesMonoOnesForTheScreens) {
  camera.setStereoEnabled(true);
  Camera& mono = world.createObject("Mono").addComponent<Camera>();
  mono.setDepth(1);
  auto& target = world.createAsset<RenderTexture>(
      RenderTextureDescriptor{16, 16, RenderTextureFormat::Default, 24, 2, false, false});
  Camera& textured = world.createObject("Textured").addComponent<Camera>();
  textured.setDepth(2);
  textured.setStereoEnabled(true);
  textured.setTargetTexture(&target);
  frame();
  ASSERT_EQ(backend->extras.size(), 3u);
  EXPECT_EQ(backend->extras[0].msaaSamples, 4);
  EXPECT_EQ(backend->extras[1].msaaSamples, 1);
  EXPECT_EQ(backend->extras[2].msaaSamples, 2);  // a texture keeps its own

  // A stereo camera's image-effect buffer is multisampled like the eyes it ends in.
  cameraObject.addComponent<CopiesImages>();
  frame();
  ASSERT_NE(backend->extras[0].target, nullptr);
  EXPECT_EQ(backend->extras[0].target->antiAliasing(), 4);
}

// --- Debug lines ---

TEST_F(RenderPipelineTest, DebugLinesGoToTheCamerasThePipelineRendersNotToNestedOnes) {
  auto& debug = world.service<DebugDraw>();
  auto& target = world.createAsset<RenderTexture>(16, 16, 24);
  Camera& nested = world.createObject("Nested").addComponent<Camera>();
  nested.setEnabled(false);
  nested.setTargetTexture(&target);
  pipeline.beginCameraRendering.addListener([&](RenderContext& ctx, Camera& c) {
    if (&c == &camera) pipeline.renderSingleCamera(ctx, nested);
    // Added while rendering: drawn from the next frame on.
    if (&c == &camera) debug.drawLine({}, {0, 1, 0}, Color::green());
  });
  debug.drawLine({}, {1, 0, 0}, Color::red(), 1.0f);
  debug.drawRay({}, {0, 0, 2}, Color::blue());
  frame();
  ASSERT_EQ(backend->extras.size(), 2u);
  EXPECT_EQ(backend->extras[0].camera, &nested);
  EXPECT_EQ(backend->extras[0].debugLines, 0u);
  EXPECT_EQ(backend->extras[1].debugLines, 2u);
  frame();
  EXPECT_EQ(backend->extras[1].debugLines, 2u);  // the red line and the green one
}

}  // namespace
}  // namespace engine::test
