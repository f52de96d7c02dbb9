/*
 * Drives a render pipeline through world steps and reads the results from a back end that records
 * draws instead of showing them. A step culls renderers for each enabled camera, raises the begin
 * event, records the draw, and afterwards runs image effects. Tests set up objects, step once,
 * then look at visibility flags, draw order, targets and buffer counts. Recorded draws and blit
 * counts are for the latest frame, so they must be read before stepping again.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/camera_pipeline_settings.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_texture_pool.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

// A camera at the origin looking along +z, and the recording back end.
class PipelineTest : public ::testing::Test {
 protected:
  PipelineTest() { cameraObject.setTag("MainCamera"); }

  // Returns a copy of the renderers in drawing order. The result is empty both when the camera was
  // not drawn and when it drew nothing.
  std::vector<Renderer*> drawnBy(const Camera& c) const {
    const auto* record = backend().lastDrawOf(c);
    if (!record) return {};
    auto span = backend().renderers(*record);
    return {span.begin(), span.end()};
  }
  NullRenderBackend& backend() const {
    // Casting to a reference throws std::bad_cast if another kind of back end is installed, so a
    // wrong setup fails at once.
    return dynamic_cast<NullRenderBackend&>(pipeline.backend());
  }

  // Declaration order matters: the members below are initialised from the world, and the
  // constructor body then uses cameraObject.
  World world;
  RenderPipeline& pipeline = world.service<RenderPipeline>();
  Mesh& cube = cubeMesh(world);
  SceneObject& cameraObject = world.createObject("Main Camera");
  Camera& camera = cameraObject.addComponent<Camera>();
};

TEST_F(PipelineTest, CullingMarksOnlyRenderersInTheFrustumAndMask) {
  // Sees each layer except the sphere one, so Masked is left out although it stands straight
  // ahead.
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
  // A renderer that lies only partly inside the frustum counts as visible.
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
  // The flag drops at once, without waiting for the next render step.
  EXPECT_FALSE(edge.isVisible());
  world.step(kFrame);
  EXPECT_EQ(drawnBy(camera), (std::vector<Renderer*>{&room}));
  // Six renderers were made and one is disabled. Those that are culled or masked stay in the list.
  EXPECT_EQ(pipeline.renderers().size(), 5u);
}

TEST_F(PipelineTest, RenderersWithoutGeometryAreNeverSeen) {
  SceneObject& o = world.createObject("Empty");
  o.transform().setPosition({0, 0, 5});
  auto& bare = o.addComponent<MeshRenderer>();  // no mesh filter
  world.step(kFrame);
  EXPECT_FALSE(bare.isVisible());
  // The filter arrives after the renderer, and the next step picks up its mesh without further
  // calls.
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
  // The wall comes first although it is farthest away, because it is opaque; the glass then goes
  // from 50 to 5 so that nearer panes blend over farther ones.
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
  // Depths -1, 0, 0 and 5. The two at depth 0 keep creation order, and the disabled camera is
  // missing.
  const std::vector<Camera*> expected{&early, &camera, &tie, &late};
  EXPECT_EQ(begun, expected);
  std::vector<Camera*> drawn;
  for (const auto& d : backend().draws()) drawn.push_back(d.camera);
  EXPECT_EQ(drawn, expected);
  // One frame encloses the draws of the four cameras; it is not opened once per camera.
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
    // The nested render raises this event again for the portal, so without the test the listener
    // would try to render the portal inside itself.
    if (&c == &camera) pipeline.renderSingleCamera(ctx, portal);
  });
  world.step(kFrame);

  EXPECT_EQ(begun,
            (std::vector<std::pair<Camera*, Camera*>>{{&camera, &camera}, {&portal, &portal}}));
  const auto& draws = backend().draws();
  ASSERT_EQ(draws.size(), 2u);
  // The nested draw is finished first because the event fires before the outer camera's own draw.
  EXPECT_EQ(draws[0].camera, &portal);  // drawn before the camera it appears in
  EXPECT_EQ(draws[0].target, &target);
  EXPECT_EQ(draws[0].nesting, 1);
  // Nothing here creates the texture explicitly; rendering into it does.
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
  // The nested request is refused with a log message, and the camera's own draw still takes place.
  EXPECT_EQ(backend().draws().size(), 1u);
  EXPECT_TRUE(log.containsSubstring("already being rendered"));
}

TEST_F(PipelineTest, StereoCamerasCullAgainstBothEyes) {
  camera.setStereoEnabled(true);
  // Each eye looks 40° outwards, so together they see what the mono view does not.
  for (auto [eye, yaw] : {std::pair{StereoEye::Left, -40.0f}, std::pair{StereoEye::Right, 40.0f}}) {
    // A view matrix is the inverse of the eye's pose; the scale flips z because view space looks
    // along -z while the world's forward is +z.
    camera.setStereoViewMatrix(
        eye, Matrix4x4::scale({1, 1, -1}) *
                 Matrix4x4::trs({}, Quaternion::euler(0, yaw, 0), Vector3::one()).inverse());
  }
  // Stands 45° to the left, so it is 5° off the axis of the left eye turned by 40°, and outside
  // the mono view.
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
  // Moving the world by +100 in z puts Ahead at 110 and Back at 50, both between the planes at 0.3
  // and 1000. The camera itself stays at the origin.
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
  // The effect has to write the destination itself; the blit hands the image on unchanged.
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
  // The effect buffers go back to the pool within the step, which lets the next frame take the
  // same ones.
  EXPECT_EQ(pool.inUseCount(), 0u);

  const std::size_t pooled = pool.size();
  for (int i = 0; i < 5; ++i) world.step(kFrame);
  EXPECT_EQ(pool.size(), pooled);  // the buffers are reused frame after frame

  effect.setEnabled(false);
  world.step(kFrame);
  // With no active effect the camera draws straight to the screen, which a null target stands for.
  EXPECT_EQ(backend().draws()[0].target, nullptr);
  // One call from the first step and five from the loop; the step with the effect disabled adds
  // none.
  EXPECT_EQ(effect.calls.size(), 6u);
}

}  // namespace
}  // namespace engine::test
