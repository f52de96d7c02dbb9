// The ceiling portal scene with its other place: once the portal is open, the renderer draws the
// view through the ceiling into a texture per eye, seen from behind the partner far away.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_pipeline.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "portal_experience/portal_manager.h"
#include "scenes/build_list.h"
#include "tests/support/test_platform.h"

namespace Quendal::Luminarch::test {
namespace {

constexpr float kFrame = 1.0f / 72.0f;

TEST(CeilingPortalScene, TheOpenPortalShowsTheOtherPlaceInEachEye) {
  engine::World world{test_support::testPlatform()};
  scenes::registerBuildList(world.scenes());
  world.loadSceneNow(world.scenes().indexOf("portal"));
  std::vector<PortalRenderer*> renderers;
  world.findObjectsOfType(renderers);
  ASSERT_EQ(renderers.size(), 1u);
  PortalRenderer& renderer = *renderers[0];
  ASSERT_EQ(renderer.Portals.size(), 1u);
  Portal& ceiling = *renderer.Portals[0];
  ASSERT_TRUE(ceiling.OtherPortal);
  EXPECT_EQ(ceiling.OtherPortal->OtherPortal.get(), &ceiling);
  PortalSurface& surface = *ceiling.PortalSurface;

  int passes = 0;
  renderer.onStartRendering.addListener([&] { ++passes; });
  const PortalManager::Statics& visit = PortalManager::statics(world);
  for (int i = 0; i < 60 * 72 && !visit.portal_opened; ++i) world.step(kFrame);
  ASSERT_TRUE(visit.portal_opened);
  const int passesBefore = passes;
  for (int i = 0; i < 36; ++i) world.step(kFrame);
  EXPECT_GT(passes, passesBefore);

  // Both eyes, each with its own texture, bound to the ceiling surface.
  std::set<engine::StereoEye> eyes;
  for (const auto& pooled : renderer._pooledTextures) eyes.insert(pooled->eye);
  EXPECT_EQ(eyes, (std::set<engine::StereoEye>{engine::StereoEye::Left, engine::StereoEye::Right}));
  ASSERT_TRUE(surface._currentTexLeft);
  ASSERT_TRUE(surface._currentTexRight);
  EXPECT_NE(surface._currentTexLeft.get(), surface._currentTexRight.get());

  // The last frame drew the portal camera into a texture for each eye, from the other place.
  auto& backend =
      dynamic_cast<engine::NullRenderBackend&>(world.service<engine::RenderPipeline>().backend());
  std::set<engine::RenderTexture*> targets;
  for (const auto& draw : backend.draws()) {
    if (draw.nesting > 0 && draw.target != nullptr) targets.insert(draw.target);
  }
  EXPECT_EQ(targets.size(), 2u);
  ASSERT_FALSE(renderer.cameraMatricesInOrder.empty());
  const CameraPortalMatrices& view = *renderer.cameraMatricesInOrder.back();
  EXPECT_EQ(view.mirrorSurface.get(), &surface);
  EXPECT_EQ(view.depth, 1);
  EXPECT_GT(view.camPos.z, 490);
}

}  // namespace
}  // namespace Quendal::Luminarch::test
