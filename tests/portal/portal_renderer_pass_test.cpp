// The per-camera pass, driven by the render pipeline: the camera gate, the frame skip and the
// master renderer, the visibility gate, the material-only mode, the eyes and the near-plane cover.
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "portal_test_support.h"
#include "xr/runtime.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::StereoEye;

// Drives the renderer one frame at a time through world.step and judges the result from three
// places: the start and finish events, the draws recorded by the null backend, and the state left
// in the renderer, its statics and the surface materials. The camera stands at the origin with
// portal a two units ahead and its partner b fifty units to the side. Tests that need a surface
// already seen by a camera call addWitness before stepping; the near-portal tests leave it out,
// because reaching into the portal has to be enough.
class Pass : public ::testing::Test {
 protected:
  Pass() {
    pair(*a.portal, *b.portal);
    renderer.Portals = {a.portal};
    // The camera and the master are sampled inside the event because neither can be read reliably
    // afterwards: a later camera may start another pass in the same frame, and the master is
    // already released when the step returns.
    renderer.onStartRendering.addListener([this] {
      ++starts;
      startedFor.push_back(renderer._currentRenderCamera.get());
      masterAtStart = statics()._master.get();
    });
    renderer.onFinishedRendering.addListener([this] { ++finishes; });
  }

  PortalRenderer::Statics& statics() { return PortalRenderer::statics(world); }
  // An untagged camera drawn first in every frame: the engine then reports the surfaces as
  // seen by a camera when the main camera's pass looks.
  void addWitness() {
    Camera& witness = makeCamera(world, "Witness", {0, 0, -20});
    witness.setDepth(-1);
    witness.setFarClipPlane(2000);
  }
  // Counts draws into a texture made while another camera is rendering, which leaves out the
  // top-level cameras. The visibility cases expect zero right after cases that drew, so the count
  // must cover the latest frame only.
  int portalDraws() {
    int n = 0;
    for (const auto& d : nullBackend(world).draws())
      n += d.target != nullptr && d.nesting > 0 ? 1 : 0;
    return n;
  }
  // The loader has to be initialised before its subsystems can start; the synchronous call makes
  // sure of that before the next step.
  void startHeadset() {
    auto& manager = world.service<xr::Runtime>().generalSettings()->manager();
    manager.initializeLoaderSync();
    manager.startSubsystems();
  }

  // The world comes first because the initialisers below it build their objects in it.
  QuietWorld world;
  Camera& main = makeCamera(world, "Main", Vector3::zero(), Quaternion::identity(), "MainCamera");
  PortalRenderer& renderer = world.createObject("Renderer").addComponent<PortalRenderer>();
  PortalParts a = makePortal(world, "A", {{0, 0, 2}});
  PortalParts b = makePortal(world, "B", {{50, 0, 0}});
  int starts = 0;
  int finishes = 0;
  std::vector<Camera*> startedFor;
  PortalRenderer* masterAtStart = nullptr;
};

TEST_F(Pass, RendersTheViewThroughAVisiblePortal) {
  addWitness();
  world.step(kFrame);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(portalDraws(), 1);
  ASSERT_EQ(renderer.cameraMatricesInOrder.size(), 1u);
  EXPECT_TRUE(a.surface->_currentTexLeft);
  EXPECT_EQ(renderer._closestPortal.get(), a.portal);
  EXPECT_EQ(renderer._currentRenderCamera.get(), &main);
  Camera* portalCamera = statics()._reflectionCamera.get();
  ASSERT_NE(portalCamera, nullptr);
  EXPECT_EQ(portalCamera->sceneObject().name(), "Portal Camera for Main");
  EXPECT_EQ(portalCamera->cullingMask(), renderer.RenderTheseLayers);
}

// The starts are not reset between the two steps, so the final count of one belongs to the
// spectator tag alone.
TEST_F(Pass, OnlyTaggedCamerasGetViews) {
  addWitness();
  main.sceneObject().setTag("Untagged");
  world.step(kFrame);
  EXPECT_EQ(starts, 0);
  main.sceneObject().setTag("SpectatorCamera");
  world.step(kFrame);
  EXPECT_EQ(starts, 1);
}

TEST_F(Pass, FrameSkipCountsTheCallsOfAllTaggedCamerasTogether) {
  addWitness();
  // Two calls are skipped after each pass, so with one tagged camera the passes fall on frames 1,
  // 4 and 7. The witness has no accepted tag and does not advance the count.
  renderer.framesNeededToUpdate = 2;
  std::vector<int> passFrames;
  for (int frame = 1; frame <= 7; ++frame) {
    const int before = starts;
    world.step(kFrame);
    if (starts > before) passFrames.push_back(frame);
  }
  EXPECT_EQ(passFrames, (std::vector<int>{1, 4, 7}));

  // With a spectator drawn after the main camera: calls 1, 4, 7 are main, spectator, main.
  Camera& spectator =
      makeCamera(world, "Spectator", Vector3::zero(), Quaternion::identity(), "SpectatorCamera");
  spectator.setDepth(1);
  // The pass on frame 7 has just restarted the countdown; without this reset the first calls below
  // would be skipped.
  renderer._frameCounter = 0;
  startedFor.clear();
  // Four frames with two tagged cameras make eight calls: call 1 is main in frame 1, call 4 the
  // spectator in frame 2, call 7 main in frame 4.
  for (int frame = 0; frame < 4; ++frame) world.step(kFrame);
  EXPECT_EQ(startedFor, (std::vector<Camera*>{&main, &spectator, &main}));
}

TEST_F(Pass, ASkippedCallKeepsTheMasterAndAnEarlyEndReleasesIt) {
  // Out of range: the pass that is not skipped fails the visibility gate.
  a.surface->maxRenderingDistance = 0;
  // The counter runs down to zero: at 1, the first step is skipped and leaves 0, and the second
  // step reaches the visibility gate.
  renderer._frameCounter = 1;
  statics()._master = &renderer;
  world.step(kFrame);
  EXPECT_EQ(statics()._master.get(), &renderer);
  EXPECT_EQ(renderer._frameCounter, 0);
  EXPECT_EQ(starts, 0);
  world.step(kFrame);
  EXPECT_FALSE(statics()._master);
  EXPECT_EQ(starts, 0);
}

TEST_F(Pass, TheFirstPassTakesTheMasterAndTheNestedPortalCameraReleasesIt) {
  addWitness();
  world.step(kFrame);
  EXPECT_EQ(masterAtStart, &renderer);
  // The portal camera's own begin event is an untagged call of the master.
  EXPECT_FALSE(statics()._master);
}

TEST_F(Pass, TheVisibilityGateFollowsTheEnergyVolume) {
  addWitness();
  struct Case {
    float volume;
    float distance;
    bool passes;
  };
  // At volume 0.5 the range is 0.5 * 200 = 100, so 99 passes and 101 fails. At volume 0 both scale
  // and range are zero, and even a camera half a unit away gets nothing.
  const Case cases[] = {
      {0, 2, false}, {0.5f, 2, true}, {0.5f, 99, true}, {0.5f, 101, false}, {0, 0.5f, false}};
  for (const Case& c : cases) {
    // What the portal controller sets every frame.
    a.surface->transform().setLocalScale(Vector3::one() * (c.volume * 1.2f));
    a.surface->maxRenderingDistance = c.volume * 200;
    a.portal->transform().setPosition({0, 0, c.distance});
    starts = 0;
    world.step(kFrame);
    EXPECT_EQ(starts > 0, c.passes) << c.volume << " at " << c.distance;
    EXPECT_EQ(portalDraws() > 0, c.passes) << c.volume << " at " << c.distance;
  }
}

TEST_F(Pass, NothingAtEnergyVolumeZeroNotEvenAPortalCamera) {
  addWitness();
  a.surface->transform().setLocalScale(Vector3::zero());
  a.surface->maxRenderingDistance = 0;
  // Several frames are run so that a portal camera created late would be caught too.
  for (int i = 0; i < 3; ++i) world.step(kFrame);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(finishes, 0);
  EXPECT_TRUE(statics()._reflectionCameras.empty());
}

TEST_F(Pass, ACameraUpToTheVisibilityOffsetBehindTheSurfaceStillCounts) {
  addWitness();
  statics()._IPD = 0.064f;  // offset 0.032 + 0.1 + 0.05 = 0.182
  struct Case {
    float behind;
    bool passes;
  };
  for (const Case& c : {Case{0.18f, true}, Case{0.19f, false}}) {
    main.transform().setPositionAndRotation({0, 0, 2 + c.behind},
                                            kFacingPlusZ);  // looking back at it
    starts = 0;
    world.step(kFrame);
    EXPECT_EQ(starts > 0, c.passes) << c.behind;
  }
}

TEST_F(Pass, TheNearPlaneMustReachStrictlyIntoThePortalToSkipTheSeenFlag) {
  // No witness: the surface counts as seen by a camera only as the near portal.
  main.setNearClipPlane(0.25f);
  a.portal->transform().setPosition({0, 0, 1});
  struct Case {
    float z;
    bool passes;
  };
  // The near plane lies at z + 0.25. From 0.75 it only touches the portal at 1 and fails; from
  // 0.875 it reaches 1.125 and passes. These values are exact in binary, so rounding does not
  // decide the touching case.
  for (const Case& c : {Case{0.75f, false}, Case{0.875f, true}}) {
    main.transform().setPosition({0, 0, c.z});
    starts = 0;
    world.step(kFrame);
    EXPECT_EQ(starts > 0, c.passes) << c.z;
  }
}

TEST_F(Pass, MaterialOnlyModeFadesEveryUsableSurfaceByItsDistance) {
  addWitness();
  // Lies behind the main camera, to show that this mode updates surfaces outside the view as well.
  PortalParts behind = makePortal(world, "Behind", {{0, 0, -5}, kFacingPlusZ});
  renderer.Portals = {a.portal, behind.portal};
  renderer.disableRenderingWhileStillUpdatingMaterials = true;
  world.step(kFrame);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(portalDraws(), 0);
  EXPECT_TRUE(statics()._reflectionCameras.empty());
  const struct {
    PortalSurface* surface;
    float distance;
  } expected[] = {{a.surface, 2}, {behind.surface, 5}};
  for (const auto& e : expected) {
    const engine::Material& m = *e.surface->MyMaterialInstance();
    // The curve is read at distance / 5, so at 0.4 for the portal ahead and at 1 for the one
    // behind.
    EXPECT_NEAR(m.getFloat("_FadeColorBlend"),
                e.surface->colorBlendingCurve.evaluate(e.distance / 5), 1e-3f);
    EXPECT_EQ(m.getInt("_ForceEye"), 0);
    EXPECT_EQ(m.getInt("_useTransparency"), 1);
    EXPECT_FALSE(e.surface->_currentTexLeft);
  }
}

TEST_F(Pass, WithoutStereoAMultipassHeadsetShowsTheLeftViewInBothEyes) {
  addWitness();
  PortalParts behind = makePortal(world, "Behind", {{0, 0, -5}, kFacingPlusZ});
  renderer.Portals = {a.portal, behind.portal};
  engine::Material& unseen = *behind.surface->MyMaterialInstance();
  for (bool multipass : {true, false}) {
    renderer._isMultipass = multipass;
    // Reset in each round, otherwise the 0 written in the multipass round would still be there in
    // the second one.
    unseen.setInt("_ForceEye", -1);
    world.step(kFrame);
    EXPECT_EQ(unseen.getInt("_ForceEye"), multipass ? 0 : -1);
  }
}

TEST_F(Pass, InStereoEachEyeGetsItsOwnViewAndTheMasterMeasuresTheEyes) {
  addWitness();
  startHeadset();
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_NEAR(statics()._IPD, 0.064f, 1e-5f);
  // One draw for each eye in the latest frame.
  EXPECT_EQ(portalDraws(), 2);
  engine::Texture* left = a.surface->_currentTexLeft.get();
  engine::Texture* right = a.surface->_currentTexRight.get();
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_NE(left, right);
  const engine::Material& m = *a.surface->MyMaterialInstance();
  EXPECT_EQ(m.getTexture("_TexLeft"), left);
  EXPECT_EQ(m.getTexture("_TexRight"), right);
  EXPECT_EQ(m.getInt("_ForceEye"), -1);
  // The eyes' views were taken half the eye distance either side of the camera.
  ASSERT_EQ(renderer.cameraMatricesInOrder.size(), 1u);  // the right eye's list
  const Vector3 mapped = renderer.cameraMatricesInOrder[0]->camPos;
  // The right eye is at x = 0.032, two units in front of a. Passing through the pair makes a half
  // turn about the vertical axis, so the offset (0.032, 0, -2) from a becomes (-0.032, 0, 2) from
  // b, which stands at x = 50.
  EXPECT_TRUE(near(mapped, {50 - 0.032f, 0, 2}, 1e-3f)) << mapped.toString();
  // The camera must be back in its place after the eye views, or every later frame would start
  // from a shifted position.
  EXPECT_TRUE(near(main.transform().position(), Vector3::zero()));
}

TEST_F(Pass, TheCoverShowsTheClosestPortalsPictureWhileTheCameraStandsInIt) {
  PortalParts inside = makePortal(
      world, "Door", {{0, 0, 1}, Quaternion::identity(), Vector3::one(), Vector3::one(), true});
  PortalParts exit = makePortal(world, "Exit", {{-50, 0, 0}});
  pair(*inside.portal, *exit.portal);
  renderer.Portals = {inside.portal};
  // The camera is 0.05 in front of the door with a near distance of 0.1. Even tilted by 20 degrees
  // the near plane's centre reaches about 0.094 forward, to z = 1.044, past the surface at 1.
  main.transform().setPositionAndRotation({0, 0, 0.95f}, Quaternion::euler(20, 0, 0));
  world.step(kFrame);
  world.step(kFrame);
  ASSERT_EQ(starts, 2);
  engine::SceneObject& cover = *renderer._clippingPlaneLeft;
  EXPECT_TRUE(cover.activeSelf());
  EXPECT_FALSE(renderer._clippingPlaneRight->activeSelf());  // no right eye without stereo
  const engine::Material& m = *renderer._clippingPlaneMaterial;
  ASSERT_TRUE(inside.surface->_currentTexLeft);
  // The cover has its own material, so the picture, the fade amount and the fade colour must all
  // match the surface's, or the view would change visibly where the cover takes over.
  EXPECT_EQ(m.getTexture("_TexLeft"), inside.surface->_currentTexLeft.get());
  EXPECT_FLOAT_EQ(m.getFloat("_FadeColorBlend"), inside.surface->_currentDistanceBlend);
  EXPECT_EQ(m.getColor("_FadeColor"), inside.surface->BlendColor);

  main.transform().setPosition({0, 0, 0.5f});  // stepped back out
  world.step(kFrame);
  EXPECT_FALSE(cover.activeSelf());
}

}  // namespace
}  // namespace Quendal::Luminarch::test
