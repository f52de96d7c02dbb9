// Rendering a render list into pooled textures: texture reuse between subtrees, the per-eye
// pools, entries beyond the recursion limit, the skybox choice and the per-pixel light count.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "engine/render/render_settings.h"
#include "engine/render/skybox.h"
#include "portal_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::StereoEye;

// A render takes two nested steps. world.step raises the driver's begin event, whose listener runs
// work; work calls RenderPortalCamera, which draws the list through portalCamera and so raises the
// same event again for that camera. Tests build a list with entry, pass it to render, then read
// the pool, the surfaces' textures and the backend's draws.
class RenderList : public ::testing::Test {
 protected:
  RenderList() {
    world.step(kFrame);  // settles the pool's fingerprint
    renderer.CreatePortalCameras(driver, portalCamera);
    renderer._currentRenderCamera = driver;
    // The list is rendered from inside the driver camera's begin event, as the pass does.
    pipeline.beginCameraRendering.addListener(
        [this](engine::RenderContext& context, Camera& camera) {
          // The listener is re-entered while work is still running, once per portal view. Matching
          // the driver here keeps work from starting itself again.
          if (&camera == &driver && work) work(context);
          // Sampled at the start of a portal view, because after the step the count has already
          // been put back.
          if (&camera == portalCamera) pixelLightsSeen.push_back(quality.pixelLightCount());
        });
  }

  // The flag passed after the surface follows the depth as in the path search: true for 1, false
  // for 2, true for 3. The matrices come from the driver for each entry, so entries differ only in
  // surface, depth, that flag, distance and parent.
  std::shared_ptr<CameraPortalMatrices> entry(PortalSurface& surface, int depth,
                                              PortalSurface* parent = nullptr, float distance = 1) {
    const engine::Matrix4x4 view = driver.worldToCameraMatrix();
    const engine::Matrix4x4 projection = driver.projectionMatrix();
    return std::make_shared<CameraPortalMatrices>(
        projection, view, projection * view, &surface, depth % 2 == 1, Vector3{0, 0, -1},
        Quaternion::identity(), 0.3f, 100.0f, depth, distance, parent, nullptr, nullptr, nullptr);
  }
  // The list is captured by reference and used only during the step. Clearing work afterwards
  // keeps a later plain world.step from rendering it again.
  void render(PortalRenderer::MatrixList& list, StereoEye eye) {
    work = [&, eye](engine::RenderContext& context) {
      renderer.RenderPortalCamera(context, *portalCamera, list, eye);
    };
    world.step(kFrame);
    work = nullptr;
  }
  // Counts the draws of the latest step only; the empty-list check relies on this when it expects
  // 0 after earlier renders.
  int portalDraws() {
    int n = 0;
    for (const auto& d : nullBackend(world).draws()) n += d.camera == portalCamera ? 1 : 0;
    return n;
  }
  std::size_t poolOf(StereoEye eye) const {
    std::size_t n = 0;
    for (const auto& t : renderer._pooledTextures) n += t->eye == eye ? 1 : 0;
    return n;
  }

  // Must stay the first member: the references and surfaces below are initialised from it in
  // declaration order.
  QuietWorld world;
  engine::RenderPipeline& pipeline = world.service<engine::RenderPipeline>();
  engine::QualitySettings& quality = world.service<engine::QualitySettings>();
  Camera& driver = makeCamera(world, "Driver", Vector3::zero());
  PortalRenderer& renderer = world.createObject("Renderer").addComponent<PortalRenderer>();
  Camera* portalCamera = nullptr;
  std::function<void(engine::RenderContext&)> work;
  std::vector<int> pixelLightsSeen;
  PortalSurface& s1 = *makePortal(world, "S1", {{-1, 0, 3}}).surface;
  PortalSurface& s2 = *makePortal(world, "S2", {{1, 0, 3}}).surface;
  PortalSurface& n1 = *makePortal(world, "N1", {{-1, 0, 9}}).surface;
  PortalSurface& n2 = *makePortal(world, "N2", {{1, 0, 9}}).surface;
};

// Children come before their parent. n1 takes a first texture and s1 a second; once s1 is drawn,
// n1's picture is no longer needed, so n2 gets the first texture back. s2 needs a third, because
// s1's must last until the driver's own view. Four draws therefore use three textures.
TEST_F(RenderList, TheSecondSubtreeReusesTheFirstSubtreesNestedTexture) {
  PortalRenderer::MatrixList list = {entry(n1, 2, &s1), entry(s1, 1), entry(n2, 2, &s2),
                                     entry(s2, 1)};
  render(list, StereoEye::Left);
  EXPECT_EQ(portalDraws(), 4);
  EXPECT_EQ(poolOf(StereoEye::Left), 3u);
  EXPECT_EQ(n2._currentTexLeft.get(), n1._currentTexLeft.get());
  const std::set<engine::Texture*> distinct{s1._currentTexLeft.get(), s2._currentTexLeft.get(),
                                            n1._currentTexLeft.get()};
  EXPECT_EQ(distinct.size(), 3u);
  // Without this check a missing texture could pass as one of the three distinct values.
  EXPECT_EQ(distinct.count(nullptr), 0u);
  for (const auto& t : renderer._pooledTextures) {
    EXPECT_FALSE(t->liteLock);
    EXPECT_FALSE(t->fullLock);
  }
  // The portal camera keeps the last entry's settings.
  EXPECT_EQ(portalCamera->targetTexture(), s2._currentTexLeft.get());
  EXPECT_FLOAT_EQ(portalCamera->nearClipPlane(), 0.3f);
}

// Two surfaces and two eyes give 2 + 2 textures. The second left pass finds its own two unlocked
// again, so the pool stays at four.
TEST_F(RenderList, LeftAndRightPassesNeverShareATexture) {
  PortalRenderer::MatrixList list = {entry(s1, 1), entry(s2, 1)};
  render(list, StereoEye::Left);
  render(list, StereoEye::Right);
  ASSERT_EQ(renderer._pooledTextures.size(), 4u);
  std::set<engine::RenderTexture*> left;
  std::set<engine::RenderTexture*> right;
  for (const auto& t : renderer._pooledTextures)
    (t->eye == StereoEye::Left ? left : right).insert(t->texture.get());
  EXPECT_EQ(left.size(), 2u);
  EXPECT_EQ(right.size(), 2u);
  for (engine::RenderTexture* t : left) EXPECT_EQ(right.count(t), 0u);
  // Rendering the left eye again takes the left textures it had.
  render(list, StereoEye::Left);
  EXPECT_EQ(renderer._pooledTextures.size(), 4u);
}

// Depth 3 lies beyond the default recursion limit, while depth 2 in the first test is still drawn.
// Such an entry takes no texture and causes no draw; it only sets its surface's fade blend.
TEST_F(RenderList, EntriesBeyondTheRecursionLimitOnlyFadeOut) {
  // Starting from 0 means the blend checked below has to come from this render.
  n1.MyMaterialInstance()->setFloat("_FadeColorBlend", 0);
  PortalRenderer::MatrixList list = {entry(n1, 3, &s1, 2), entry(s1, 1)};
  render(list, StereoEye::Left);
  EXPECT_EQ(portalDraws(), 1);
  EXPECT_EQ(poolOf(StereoEye::Left), 1u);
  EXPECT_FALSE(n1._currentTexLeft);
  EXPECT_FLOAT_EQ(n1.MyMaterialInstance()->getFloat("_FadeColorBlend"),
                  n1.colorBlendingCurve.evaluate(1));
}

TEST_F(RenderList, PixelLightsAreOffWhileViewsRenderAndRestoredAfter) {
  quality.setPixelLightCount(4);
  PortalRenderer::MatrixList list = {entry(s1, 1), entry(s2, 1)};
  render(list, StereoEye::Left);
  EXPECT_EQ(pixelLightsSeen, (std::vector<int>{0, 0}));
  EXPECT_EQ(quality.pixelLightCount(), 4);

  // The listener only appends, so the two zeros from the first render must go before the next
  // comparison.
  pixelLightsSeen.clear();
  renderer.disablePixelLights = false;
  render(list, StereoEye::Left);
  EXPECT_EQ(pixelLightsSeen, (std::vector<int>{4, 4}));

  // An empty list renders nothing and still leaves the count as it was.
  renderer.disablePixelLights = true;
  PortalRenderer::MatrixList empty;
  render(empty, StereoEye::Left);
  EXPECT_EQ(portalDraws(), 0);
  EXPECT_EQ(quality.pixelLightCount(), 4);
}

TEST_F(RenderList, TheSkyComesFromTheSurfaceElseFromTheRenderingCamera) {
  engine::Shader* skyShader = world.service<engine::Shaders>().find("Mindful/Skybox");
  auto& custom = world.createAsset<engine::Material>(skyShader);
  auto& cameraSky = world.createAsset<engine::Material>(skyShader);
  auto* portalSky = portalCamera->getComponent<engine::Skybox>();
  ASSERT_NE(portalSky, nullptr);
  // A leftover material shows that the sky is assigned anew for each render: with no source it is
  // reset to null.
  portalSky->setMaterial(&custom);
  PortalRenderer::MatrixList list = {entry(s1, 1)};

  render(list, StereoEye::Left);  // neither: none, even over an earlier value
  EXPECT_EQ(portalSky->material(), nullptr);

  s1.CustomSkybox = &custom;
  render(list, StereoEye::Left);
  EXPECT_EQ(portalSky->material(), &custom);

  s1.CustomSkybox = nullptr;
  renderer.setEnabled(false);  // clears the caches, so the driver's new skybox is looked up
  driver.sceneObject().addComponent<engine::Skybox>().setMaterial(&cameraSky);
  renderer.setEnabled(true);
  // During play the old portal camera lives until the end of the frame. After this step a new one
  // is created, so portalSky must not be used any more and the component is fetched again below.
  world.step(kFrame);
  renderer.CreatePortalCameras(driver, portalCamera);
  render(list, StereoEye::Left);
  EXPECT_EQ(portalCamera->getComponent<engine::Skybox>()->material(), &cameraSky);
}

}  // namespace
}  // namespace Quendal::Luminarch::test
