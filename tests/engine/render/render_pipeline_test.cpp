// What the pipeline hands the back end for the rendering additions: image-effect buffers only
// for cameras whose components filter images, the depth-and-normals texture, the eye buffers'
// sample count and the debug lines.
#include "engine/render/render_pipeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_texture_pool.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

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
