// Portal renderer set-up: enabling, the per-frame claim and clamp, the texture pool and its
// fingerprint, the shared portal cameras and the per-camera caches.
#include <gtest/gtest.h>

#include "engine/render/camera_pipeline_settings.h"
#include "engine/render/skybox.h"
#include "engine/render/texture.h"
#include "portal_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::StereoEye;

// Tests create renderers in a quiet world, step it to run their per-frame work, and use take to
// fill the pool as a render would. A texture that survives a step shows that the fingerprint
// matched; an empty pool shows that it changed.
class RendererSetUp : public ::testing::Test {
 protected:
  PortalRenderer& addRenderer(const std::string& name = "Renderer") {
    return world.createObject(name).addComponent<PortalRenderer>();
  }
  // A locked entry is not handed out again, so repeated calls add textures; with lock false the
  // next call for the same eye gets the same one. The pool owns the result, so the raw pointer is
  // dead after a flush.
  engine::RenderTexture* take(PortalRenderer& r, StereoEye eye, bool lock = true) {
    PooledPortalTexture* entry = nullptr;
    r.GetFreeTexture(entry, eye);
    entry->fullLock = lock;
    return entry->texture.get();
  }

  QuietWorld world;
};

// Adding the component enables it at once, so the rate changes without a step, and each later
// enabling overrides it again.
TEST_F(RendererSetUp, EnablingAlwaysAsksForThePlatformsDefaultRate) {
  world.application().setTargetFrameRate(72);
  PortalRenderer& r = addRenderer();
  EXPECT_EQ(world.application().targetFrameRate(), -1);
  r.setEnabled(false);
  world.application().setTargetFrameRate(30);
  r.setEnabled(true);
  EXPECT_EQ(world.application().targetFrameRate(), -1);
}

TEST_F(RendererSetUp, RecursionsAreClampedToEightEachFrameButNeverRaised) {
  PortalRenderer& r = addRenderer();
  r.recursions = 12;
  world.step(kFrame);
  EXPECT_EQ(r.recursions, 8);
  r.recursions = 0;
  world.step(kFrame);
  EXPECT_EQ(r.recursions, 0);
}

// In its frame each renderer writes itself into MyRenderer of its portals, so with a shared portal
// the later write wins.
TEST_F(RendererSetUp, TheRendererWhoseFrameRanLastClaimsASharedPortal) {
  PortalParts a = makePortal(world, "A", {{0, 0, 2}});
  PortalRenderer& first = addRenderer("First");
  PortalRenderer& second = addRenderer("Second");
  first.Portals = {a.portal, nullptr};  // an empty entry is passed over
  second.Portals = {a.portal};
  world.step(kFrame);
  EXPECT_EQ(a.portal->MyRenderer.get(), &second);
}

TEST_F(RendererSetUp, FirstFrameFlushesAndReenablingKeepsTheFingerprint) {
  PortalRenderer& r = addRenderer();
  // A Ref turns false when its object is destroyed, which shows that the flush destroys the
  // texture and does not merely drop it from the list.
  const engine::Ref<engine::RenderTexture> early = take(r, StereoEye::Left);
  world.step(kFrame);  // _oldTextureSize starts at 0
  EXPECT_TRUE(r._pooledTextures.empty());
  EXPECT_FALSE(early);
  EXPECT_EQ(r._oldTextureSize, 1024);

  // Disabling empties the pool but leaves _oldTextureSize at 1024. If it went back to 0, the next
  // frame would flush the texture taken here.
  r.setEnabled(false);
  r.setEnabled(true);
  take(r, StereoEye::Left);
  world.step(kFrame);
  EXPECT_EQ(r._pooledTextures.size(), 1u);
}

// 512 + 1024 and 1024 + 512 both give 1536, so swapping the sides keeps the pooled texture in its
// old shape. Only 1024 + 1024 = 2048 differs and flushes.
TEST_F(RendererSetUp, TheSizeCountsOnlyAsWidthPlusHeight) {
  PortalRenderer& r = addRenderer();
  r.textureSize = {512, 1024};
  world.step(kFrame);
  engine::RenderTexture* t = take(r, StereoEye::Left);
  r.textureSize = {1024, 512};
  world.step(kFrame);
  ASSERT_EQ(r._pooledTextures.size(), 1u);
  EXPECT_EQ(t->width(), 512);
  EXPECT_EQ(t->height(), 1024);
  r.textureSize = {1024.9f, 512};  // truncated: still the same sum
  world.step(kFrame);
  EXPECT_EQ(r._pooledTextures.size(), 1u);
  r.textureSize = {1024, 1024};
  world.step(kFrame);
  EXPECT_TRUE(r._pooledTextures.empty());
}

TEST_F(RendererSetUp, EveryOtherPartOfTheFingerprintFlushesThePool) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(PortalRenderer&);
  };
  const Case cases[] = {
      {"scale factor", [](PortalRenderer& r) { r.screenScaleFactor = 0.75f; }},
      {"anti-aliasing", [](PortalRenderer& r) { r.antiAliasing = PortalRenderer::AA::High; }},
      {"format",
       [](PortalRenderer& r) { r._renderTextureFormat = engine::RenderTextureFormat::ARGBHalf; }},
      {"screen scale switch",
       [](PortalRenderer& r) { r.useScreenScaleFactor = !r.useScreenScaleFactor; }},
  };
  for (const Case& c : cases) {
    PortalRenderer& r = addRenderer(c.what);
    world.step(kFrame);
    take(r, StereoEye::Left);
    world.step(kFrame);
    // Proves that the pool is stable before the change, so the flush after the next step can only
    // come from the changed setting.
    ASSERT_EQ(r._pooledTextures.size(), 1u) << c.what;
    c.change(r);
    world.step(kFrame);
    EXPECT_TRUE(r._pooledTextures.empty()) << c.what;
  }
}

// The screen of 800 by 600 at the default factor gives 400 by 300, a factor of one half. The new
// size is written after the first step has stored 1024 as the sum, so the second step sees 700 and
// flushes. The third sees 700 again and keeps the texture.
TEST_F(RendererSetUp, TheScreenScaleFactorResizesOnceThenSettles) {
  world.service<engine::RenderPipeline>().setScreenSize(800, 600);
  PortalRenderer& r = addRenderer();
  r.useScreenScaleFactor = true;
  world.step(kFrame);
  engine::RenderTexture* first = take(r, StereoEye::Left);
  EXPECT_FLOAT_EQ(r.textureSize.x, 400);
  EXPECT_FLOAT_EQ(r.textureSize.y, 300);
  EXPECT_EQ(first->width(), 400);
  world.step(kFrame);  // 512 + 512 became 400 + 300
  EXPECT_TRUE(r._pooledTextures.empty());
  engine::RenderTexture* again = take(r, StereoEye::Left);
  EXPECT_EQ(again->height(), 300);
  world.step(kFrame);
  EXPECT_EQ(r._pooledTextures.size(), 1u);
}

// Names join "_Tex", the renderer's object name and a running number that matches the pool's size
// after the addition. The first left texture is taken unlocked, so it is free when the right eye
// asks and yet is passed over.
TEST_F(RendererSetUp, PooledTexturesServeOneEyeAndAreMadeAsAsked) {
  PortalRenderer& r = addRenderer("Ceiling");
  world.step(kFrame);
  engine::RenderTexture* left = take(r, StereoEye::Left, false);
  EXPECT_EQ(left->name(), "_TexCeiling_1");
  EXPECT_EQ(left->wrapMode(), engine::TextureWrapMode::Mirror);
  EXPECT_EQ(left->filterMode(), engine::FilterMode::Trilinear);
  EXPECT_EQ(left->anisoLevel(), 9);
  EXPECT_EQ(left->antiAliasing(), 2);
  EXPECT_EQ(left->depthBits(), 1);
  EXPECT_EQ(left->width(), 512);
  EXPECT_FALSE(left->useMipMap());
  EXPECT_EQ(left->hideFlags(), engine::HideFlags::HideAndDontSave);

  // A free left texture is never handed to the right eye.
  engine::RenderTexture* right = take(r, StereoEye::Right);
  EXPECT_NE(right, left);
  EXPECT_EQ(right->name(), "_TexCeiling_2");
  EXPECT_EQ(take(r, StereoEye::Left), left);  // free again, same eye
  EXPECT_NE(take(r, StereoEye::Left), left);  // now locked: a third texture
  EXPECT_EQ(r._pooledTextures.size(), 3u);
}

// Distances are 10, 3, 3 and 1. The portal at 1 is inactive and does not count; of the two at 3
// the one listed first wins, so a later equal distance does not replace it.
TEST_F(RendererSetUp, ClosestPortalOverAllRenderers) {
  EXPECT_EQ(PortalRenderer::FindClosestPortalInAllRenderers(world, Vector3::zero()), nullptr);
  PortalParts far = makePortal(world, "Far", {{0, 0, 10}});
  PortalParts nearOne = makePortal(world, "Near", {{0, 0, 3}});
  PortalParts tie = makePortal(world, "Tie", {{0, 0, -3}});
  PortalParts off = makePortal(world, "Off", {{0, 0, 1}});
  off.portal->sceneObject().setActive(false);
  PortalRenderer& first = addRenderer("First");
  PortalRenderer& second = addRenderer("Second");
  first.Portals = {far.portal, off.portal};
  second.Portals = {nearOne.portal, tie.portal};
  world.step(kFrame);
  EXPECT_EQ(PortalRenderer::FindClosestPortalInAllRenderers(world, Vector3::zero()),
            nearOne.portal);
  // No step follows: a disabled renderer's portals drop out at once, which leaves only the one at
  // 10.
  second.setEnabled(false);
  EXPECT_EQ(PortalRenderer::FindClosestPortalInAllRenderers(world, Vector3::zero()), far.portal);
}

// Portal cameras are kept per source camera in state common to the renderers of a world. The first
// renderer to ask creates the camera, with depth and shadow options from its own fields and the XR
// switch from the source camera's settings; a later one gets it as it is.
TEST_F(RendererSetUp, PortalCamerasAreSharedHiddenAndDestroyedWithTheFirstDisable) {
  Camera& main = makeCamera(world, "Main", {0, 1, 0});
  auto& uac = main.sceneObject().addComponent<engine::CameraPipelineSettings>();
  uac.setAllowXRRendering(false);
  PortalRenderer& first = addRenderer("First");
  PortalRenderer& second = addRenderer("Second");
  first.DepthTextureMode = engine::PipelineOption::On;
  first.RenderShadows = true;

  Camera* portalCamera = nullptr;
  first.CreatePortalCameras(main, portalCamera);
  ASSERT_NE(portalCamera, nullptr);
  EXPECT_EQ(portalCamera->sceneObject().name(), "Portal Camera for Main");
  EXPECT_FALSE(portalCamera->enabled());
  EXPECT_TRUE(portalCamera->useOcclusionCulling());
  EXPECT_EQ(portalCamera->sceneObject().hideFlags(), engine::HideFlags::HideAndDontSave);
  EXPECT_NE(portalCamera->getComponent<engine::Skybox>(), nullptr);
  const auto* copied = portalCamera->getComponent<engine::CameraPipelineSettings>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->requiresDepthOption(), engine::PipelineOption::On);
  EXPECT_EQ(copied->requiresOpaqueOption(), engine::PipelineOption::Off);
  EXPECT_TRUE(copied->renderShadows());
  EXPECT_FALSE(copied->allowXRRendering());

  Camera* again = nullptr;
  second.CreatePortalCameras(main, again);
  EXPECT_EQ(again, portalCamera);

  const engine::Ref<Camera> shared = portalCamera;
  // The second renderer is still enabled, yet the shared camera goes too. Pointers to it must not
  // be kept across another renderer's disabling; calling CreatePortalCameras again yields a new
  // one.
  first.setEnabled(false);
  EXPECT_TRUE(shared);
  world.step(kFrame);  // destroyed at the end of the frame
  EXPECT_FALSE(shared);
  Camera* fresh = nullptr;
  second.CreatePortalCameras(main, fresh);
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->sceneObject().name(), "Portal Camera for Main");
}

// A failed lookup is cached like a successful one, so settings added later stay unseen until
// disabling clears the maps.
TEST_F(RendererSetUp, ACameraWithoutSettingsIsRememberedAsHavingNone) {
  Camera& main = makeCamera(world, "Main", {0, 1, 0});
  PortalRenderer& r = addRenderer();
  engine::CameraPipelineSettings* uac = nullptr;
  r.GetUACData(main, uac);
  EXPECT_EQ(uac, nullptr);
  auto& added = main.sceneObject().addComponent<engine::CameraPipelineSettings>();
  r.GetUACData(main, uac);
  EXPECT_EQ(uac, nullptr);  // cached until the maps are cleared
  r.setEnabled(false);
  r.setEnabled(true);
  r.GetUACData(main, uac);
  EXPECT_EQ(uac, &added);
}

// Outside play destruction does not wait for the end of the frame, so the checks follow
// setEnabled(false) without a step. During play the portal camera would still exist at that point.
TEST_F(RendererSetUp, DisablingOutsidePlayDestroysAtOnce) {
  world.application().setPlaying(false);
  Camera& main = makeCamera(world, "Main", {0, 1, 0});
  PortalRenderer& r = addRenderer();
  world.step(kFrame);
  const engine::Ref<engine::RenderTexture> t = take(r, StereoEye::Left);
  Camera* portalCamera = nullptr;
  r.CreatePortalCameras(main, portalCamera);
  const engine::Ref<Camera> camera = portalCamera;
  const engine::Ref<engine::SceneObject> cover = r._clippingPlaneLeft;
  // Makes sure the cover existed, since an empty Ref would also pass the check after disabling.
  ASSERT_TRUE(cover);
  r.setEnabled(false);
  EXPECT_FALSE(t);
  EXPECT_FALSE(camera);
  EXPECT_FALSE(cover);
  EXPECT_FALSE(r._clippingPlaneMaterial);
  EXPECT_TRUE(PortalRenderer::statics(world)._reflectionCameras.empty());
}

}  // namespace
}  // namespace Quendal::Luminarch::test
