// The ceiling portal scene run headless with the default room and user: the whole visit checked
// against the road of one visit (opening, t = 120, 130 to 200, 210, 230 and the close) and its
// end, its sounds and what waits to be seen before the opening, and the
// other place the open portal shows in each eye, drawn into a texture per eye from behind the
// partner far away.
#include "scenes/portal_scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_pipeline.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"
#include "portal_experience/phased_room_movement.h"
#include "portal_experience/portal_manager.h"
#include "scenes/build_list.h"
#include "scenes/run_report.h"
#include "scenes/visit_reporter.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/headset.h"
#include "tests/support/test_platform.h"
#include "xr/sim/simulated_headset.h"

namespace scenes {
namespace {

using test_support::kFrame;
constexpr double kOneFrame = 1.0 / 72.0;

class PortalVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new engine::World(test_support::testPlatform());
    registerBuildList(world_->scenes());
    world_->loadSceneNow(world_->scenes().indexOf("portal"));
    // Past the visit's own end, noting when it said it was over.
    const auto& run = world_->service<RunReport>();
    test_support::stepUntil(
        *world_,
        [&] {
          if (endedAt_ < 0 && run.runEnded()) endedAt_ = world_->time().timeAsDouble();
          return false;
        },
        300 * 72);
    std::vector<VisitReporter*> reporters;
    world_->findObjectsOfType(reporters);
    ASSERT_EQ(reporters.size(), 1u);
    reporter_ = reporters[0];
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }

  // Game time of the first event starting with `prefix`, relative to the opening.
  static double at(const std::string& prefix) {
    const VisitEvent* e = reporter_->find(prefix);
    EXPECT_NE(e, nullptr) << "no event " << prefix;
    return e ? e->time - reporter_->openedAt() : -1e9;
  }

  static engine::World* world_;
  static VisitReporter* reporter_;
  static double endedAt_;
};
engine::World* PortalVisit::world_ = nullptr;
VisitReporter* PortalVisit::reporter_ = nullptr;
double PortalVisit::endedAt_ = -1;

TEST_F(PortalVisit, CeilingIsChosenAndTheRoomBoundsSetFromIt) {
  ASSERT_NE(reporter_->find("ceiling chosen at (0.00, 2.70, 0.00)"), nullptr);
  const auto& room = PhasedRoomMovement::RoomData::statics(*world_);
  EXPECT_TRUE(room.IsInitialized());
  // The default ceiling is 4 × 5 m at 2.7 m: inset 0.5 m along x, 0.6 m along z.
  EXPECT_NEAR(room.MinBounds().x, -1.5f, 1e-4f);
  EXPECT_NEAR(room.MaxBounds().z, 1.9f, 1e-4f);
  EXPECT_NEAR(room.MinBounds().y, 0.7f, 1e-4f);
  EXPECT_NEAR(room.MaxBounds().y, 2.2f, 1e-4f);
}

TEST_F(PortalVisit, TwoBeamsOpenThePortalAfterAboutFiveHundredFrames) {
  // Pinching starts at 1.5 s; the launchers need a frame to create the beams and the beams a
  // frame to start casting.
  const double opened = reporter_->openedAt();
  EXPECT_NEAR(opened, 1.5 + 500 * kOneFrame, 4 * kOneFrame);
  EXPECT_LT(reporter_->find("energy volume 0.50")->time, opened);
}

TEST_F(PortalVisit, TheChakraSequenceRunsOnTheRoadsTimes) {
  EXPECT_NEAR(at("creature phase StartFly"), 60, 2 * kOneFrame);
  EXPECT_NEAR(at("creature phase PatrolSmooth"), 80, 2 * kOneFrame);
  EXPECT_NEAR(at("creature phase FaceTo"), 120, 2 * kOneFrame);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(at("chakra " + std::to_string(i + 1) + " lights"), 130 + 10 * i, 2 * kOneFrame)
        << i;
  }
  EXPECT_NEAR(at("closing sound plays"), 210, 2 * kOneFrame);
  EXPECT_NEAR(at("creature phase PatrolSmoothEnd"), 220, 2 * kOneFrame);
  EXPECT_NEAR(at("ready to close"), 230, 2 * kOneFrame);
  EXPECT_NEAR(at("creature phase EndFly"), 250, 2 * kOneFrame);
  EXPECT_NEAR(at("creature back above the ceiling"), 272, 3 * kOneFrame);
}

TEST_F(PortalVisit, PinchingAgainClosesThePortalAndSwitchesTheAlienOff) {
  const double closedAt = at("energy volume 0.00");
  EXPECT_GT(at("alien switched off"), 272);
  EXPECT_LE(at("alien switched off"), closedAt);
  const PortalManager::Statics& visit = PortalManager::statics(*world_);
  EXPECT_TRUE(visit.readyToClose);
  EXPECT_LE(visit._volume, 0.0f);
  // The closing pinch starts at 284.5 s of game time: 500 frames later the volume is gone.
  EXPECT_NEAR(closedAt + reporter_->openedAt(), 284.5 + 500 * kOneFrame, 4 * kOneFrame);
}

TEST_F(PortalVisit, TheRunEndsOnceTheCreatureHasGoneAndThePortalHasClosed) {
  ASSERT_GT(endedAt_, 0);
  EXPECT_NEAR(endedAt_ - reporter_->openedAt(), at("energy volume 0.00"), kOneFrame);
  EXPECT_GT(endedAt_ - reporter_->openedAt(), at("creature back above the ceiling"));
  EXPECT_GT(endedAt_ - reporter_->openedAt(), at("alien switched off"));
  // Well inside the scene's own bound.
  EXPECT_GT(world_->service<RunReport>().naturalSeconds, endedAt_ + 60);
}

TEST_F(PortalVisit, TheCreatureIsFirstSeenAtItsWaitingPointAboveTheCeiling) {
  EXPECT_NE(reporter_->find("creature phase Initial (waiting above the ceiling) at (0.00, 100.00, "
                            "0.00)"),
            nullptr);
}

TEST_F(PortalVisit, TheFinalLineShowsTheVolumeThePortalShows) {
  // A beam may take the volume below 0 after the controller's clamp of the frame.
  float& volume = PortalManager::statics(*world_)._volume;
  const float was = volume;
  volume = -0.007f;
  reporter_->reportFinalState();
  volume = was;
  EXPECT_EQ(reporter_->events().back().text.rfind("final: energy volume 0.000, portal ready to "
                                                  "close",
                                                  0),
            0u)
      << reporter_->events().back().text;
}

// The comets wait at the portal, not yet emitting, and the hum and the closing clip play on
// separate sources: the clip once, from t = 210, over by t = 230.
TEST(PortalScene, CometsWaitAtThePortalAndTheClosingClipPlaysOnce) {
  engine::World world{test_support::testPlatform()};
  registerBuildList(world.scenes());
  world.loadSceneNow(world.scenes().indexOf("portal"));
  const PortalManager::Statics& visit = PortalManager::statics(world);
  auto* comets = world.find("Comets")->getComponent<engine::ParticleSystem>();
  const engine::Transform& surface = world.find("PortalSurface")->transform();
  ASSERT_TRUE(test_support::stepUntil(
      world, [&] { return surface.position().y > 2; }, 72));
  EXPECT_EQ(comets->transform().position(), surface.position());
  EXPECT_FALSE(comets->isPlaying());
  EXPECT_EQ(comets->particleCount(), 0);
  ASSERT_TRUE(test_support::stepUntil(
      world, [&] { return visit.portal_opened; }, 20 * 72));
  EXPECT_TRUE(comets->isPlaying());

  const double opened = world.time().timeAsDouble();
  auto* manager = world.find("PortalManager")->getComponent<PortalManager>();
  auto* own = manager->getComponent<engine::AudioSource>();
  engine::AudioSource* hum = manager->AS.get();
  ASSERT_NE(hum, nullptr);
  ASSERT_NE(own, hum);
  EXPECT_TRUE(hum->loop());
  EXPECT_TRUE(hum->isPlaying());
  EXPECT_FALSE(own->isPlaying());

  test_support::stepUntilTime(world, opened + 210.5);
  EXPECT_TRUE(own->isPlaying());
  EXPECT_EQ(own->clip(), manager->endClip.get());
  EXPECT_FALSE(own->loop());
  EXPECT_EQ(hum->clip()->name(), "Hum");
  test_support::stepUntilTime(world, opened + 214);
  EXPECT_FALSE(own->isPlaying());  // a 3-s clip, once
  test_support::stepUntilTime(world, opened + 230);
  EXPECT_FALSE(own->isPlaying());
  EXPECT_EQ(own->clip(), manager->endClip.get());
}

// A user at the keyboard and mouse, as in a window: a timeline of input events played into the
// engine's input feed, headless.
class KeyboardVisit : public ::testing::Test {
 protected:
  struct Event {
    double t;  // game time, seconds
    std::function<void(engine::InputFeed&)> act;
  };

  KeyboardVisit() {
    registerBuildList(world.scenes());
    world.loadSceneNow(world.scenes().indexOf("portal"));
    world.service<xr::SimulatedHeadset>().useKeyboardMouse();
    world.service<engine::Input>().feed().setScreenSize(1024, 512);
  }

  // Plays the events in their order until the portal opens or `seconds` have passed; the game
  // time of the opening, or a negative number.
  double playUntilOpen(std::vector<Event> events, double seconds) {
    auto& feed = world.service<engine::Input>().feed();
    const auto& visit = PortalManager::statics(world);
    std::size_t next = 0;
    test_support::stepUntil(
        world,
        [&] {
          while (next < events.size() && world.time().timeAsDouble() + 1e-9 >= events[next].t) {
            events[next++].act(feed);
          }
          return visit.portal_opened;
        },
        static_cast<int>(seconds * 72));
    return visit.portal_opened ? world.time().timeAsDouble() : -1;
  }

  static std::function<void(engine::InputFeed&)> hold(engine::Key key, bool down = true) {
    return [key, down](engine::InputFeed& f) { f.setKey(key, down); };
  }

  engine::World world{test_support::testPlatform()};
};

TEST_F(KeyboardVisit, LookingUpAndPinchingWithBothHandsOpensThePortal) {
  const double opened = playUntilOpen({{0.5,
                                        [](engine::InputFeed& f) {
                                          f.addMouseDelta({0, 300});
                                        }},  // look up
                                       {1.0, hold(engine::Key::Q)},
                                       {1.0, hold(engine::Key::E)},
                                       {1.5, hold(engine::Key::Alpha1)},
                                       {1.5, hold(engine::Key::Alpha2)}},
                                      20);
  ASSERT_GT(opened, 0) << "energy volume " << PortalManager::statics(world)._volume;
  // Two beams on the ceiling from the first pinching frames: about 500 frames.
  EXPECT_NEAR(opened, 1.5 + 500 * kOneFrame, 6 * kOneFrame);
}

TEST_F(KeyboardVisit, OneHandAimedWithTheFreeCursorOpensThePortalToo) {
  const double opened =
      playUntilOpen({{0.5,
                      [](engine::InputFeed& f) {
                        f.addMouseDelta({0, 150});
                      }},  // 30 degrees up
                     {0.7, hold(engine::Key::Escape)},
                     {0.8, hold(engine::Key::Escape, false)},
                     // The cursor near the top of the right eye: up at the ceiling.
                     {0.9,
                      [](engine::InputFeed& f) {
                        f.setMousePosition({768, 500});
                      }},
                     {1.0, hold(engine::Key::E)},
                     {1.5, hold(engine::Key::Alpha2)}},
                    25);
  ASSERT_GT(opened, 0) << "energy volume " << PortalManager::statics(world)._volume;
  EXPECT_NEAR(opened, 1.5 + 1000 * kOneFrame, 6 * kOneFrame);
}

TEST_F(KeyboardVisit, LookingAheadThePinchingHandMissesTheCeiling) {
  const double opened =
      playUntilOpen({{1.0, hold(engine::Key::E)}, {1.5, hold(engine::Key::Alpha2)}}, 10);
  EXPECT_LT(opened, 0);
  EXPECT_EQ(PortalManager::statics(world)._volume, 0.0f);
}

}  // namespace
}  // namespace scenes

namespace Quendal::Luminarch::test {
namespace {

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
  ASSERT_TRUE(test_support::stepUntil(
      world, [&] { return visit.portal_opened; }, 60 * 72));
  const int passesBefore = passes;
  test_support::stepFrames(world, 36);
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

TEST(CeilingPortalScene, TheCeilingPortalsTransporterCoversTheNearPlaneOfAHeadThatComesClose) {
  engine::World world{test_support::testPlatform()};
  scenes::registerBuildList(world.scenes());
  world.loadSceneNow(world.scenes().indexOf("portal"));
  std::vector<PortalRenderer*> renderers;
  world.findObjectsOfType(renderers);
  ASSERT_EQ(renderers.size(), 1u);
  PortalRenderer& renderer = *renderers[0];
  Portal& ceiling = *renderer.Portals[0];
  ASSERT_TRUE(ceiling.PortalTransporter);
  const PortalTransporter& transporter = *ceiling.PortalTransporter;
  ASSERT_TRUE(transporter.MyCollider);
  EXPECT_TRUE(transporter.MyCollider->isTrigger());
  EXPECT_EQ(transporter.sceneObject().layer(), engine::Layers::kIgnoreRaycast);
  ASSERT_TRUE(test_support::stepUntil(
      world, [&] { return PortalManager::statics(world).portal_opened; }, 60 * 72));

  // The head rises to 5 cm under the open portal, looking up at it: the near plane reaches
  // through the surface and both eyes get their cover.
  const float below = ceiling.PortalSurface->transform().position().y - 0.05f;
  test_support::playTimeline(world, R"({"keys": [{"t": 0, "head": {"position": [0, )" +
                                        std::to_string(below) +
                                        R"(, 0], "rotation": [-90, 0, 0]}}]})");
  test_support::stepFrames(world, 3);
  EXPECT_TRUE(renderer._frustumIntersectsWithPortal);
  EXPECT_EQ(renderer._closestPortal.get(), &ceiling);
  ASSERT_TRUE(renderer._clippingPlaneLeft);
  EXPECT_TRUE(renderer._clippingPlaneLeft->activeSelf());
  EXPECT_TRUE(renderer._clippingPlaneRight->activeSelf());
  // Standing again, the head is far from it: no cover.
  test_support::playTimeline(world, R"({"keys": [{"t": 0}]})");
  test_support::stepFrames(world, 3);
  EXPECT_FALSE(renderer._clippingPlaneLeft->activeSelf());
}

}  // namespace
}  // namespace Quendal::Luminarch::test
