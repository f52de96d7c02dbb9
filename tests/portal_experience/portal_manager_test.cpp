// The portal controller: pumping the portal open with both hands' lasers, the fade, the chakra
// sequence with the visiting creature, the closing state and the hand-pump tail.
#include "portal_experience/portal_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "portal/portal.h"
#include "portal/portal_surface.h"
#include "portal_experience/chakra_control.h"
#include "portal_experience/laser_start.h"
#include "portal_experience/orb_controller.h"
#include "portal_experience/phased_room_movement.h"
#include "portal_experience/tarsel_laser.h"
#include "tests/portal_experience/fixtures.h"
#include "xr/hand.h"
#include "xr/runtime.h"

namespace portal_experience_test {
namespace {

using engine::AudioSource;
using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using Phase = PhasedRoomMovement::FlyPhase;
using Quendal::Luminarch::PortalSurface;

// Both hands are level, 0.4 m apart and below the head, and the ceiling plane is wide enough to
// lie above either of them.
const Vector3 kLeftHand{-0.2f, 1.2f, 0.3f};
const Vector3 kRightHand{0.2f, 1.2f, 0.3f};

// The portal scene without the room loader: a running headset, the head, two tracked hands with
// launchers whose lasers point up at a ceiling plane, the portal surface, the controller's sound,
// the comets, the alien with its seven lights and seven chakra markers.
struct VisitScene {
  // The order matters in places: the launchers need the laser template, the alien is switched off
  // once its lights hang under it, and the hand states are set last, when everything that reads
  // them exists.
  VisitScene() {
    world.logger().removeStandardErrorSink();
    runHeadset(world, headset);

    SceneObject& head = world.createObject("Head");
    head.setTag("MainCamera");
    head.transform().setPosition({0, 1.7f, 0});
    head.addComponent<engine::Camera>();
    SceneObject& laserTemplate = makeLaserTemplate(world, 5);
    // Index 0 is the left hand and 1 the right; launcher() uses the same numbers.
    hands[0] = &makeHand("LeftHand", xr::HandType::Left, laserTemplate);
    hands[1] = &makeHand("RightHand", xr::HandType::Right, laserTemplate);
    makeTarget(world, "Plane", {0, 3, 0}, {6, 0.02f, 6}, engine::Layers::kRoom, "Ceiling");

    SceneObject& portal = world.createObject("Portal");
    portal.transform().setPosition({0, 2.9f, 0});
    portal.addComponent<Quendal::Luminarch::Portal>();
    SceneObject& surfaceObject = world.createObject("PortalSurface", &portal.transform());
    surfaceObject.addComponent<engine::MeshFilter>().setSharedMesh(engine::createQuadMesh(world));
    surfaceObject.addComponent<engine::MeshRenderer>().setSharedMaterial(
        material(world, "Luminarch/Portals/PortalSurface"));
    surface = &surfaceObject.addComponent<PortalSurface>();

    // The lights must be the alien's first seven children, in this order, because the tests look
    // them up by child index. Anything else put under the alien has to come after them.
    for (int i = 0; i < 7; ++i)
      world.createObject("Light " + std::to_string(i), &alien.transform()).setActive(false);
    for (int i = 0; i < 7; ++i) {
      SceneObject& marker = world.createObject("Chakra " + std::to_string(i));
      SceneObject& visual = world.createObject("Visual", &marker.transform());
      // The last of the four rings, child 3, is the one whose size is checked at the end of the
      // chakra sequence.
      for (int ring = 0; ring < 4; ++ring) world.createObject("Ring", &visual.transform());
      auto& chakra = marker.addComponent<ChakraControl>();
      // The markers start fully faded out; the sequence test takes 0 as the last value it has seen
      // for each.
      chakra.alpha = 0;
      chakras.emplace_back(chakra);
    }
    // With the alien off, components on it don't start before the portal opens and switches it on.
    alien.setActive(false);

    sound.setClip(clip("Hum", 4));
    manager.Camera = head.transform();
    manager.left = hands[0]->transform();
    manager.right = hands[1]->transform();
    manager.LeftHand = *hands[0];
    manager.RightHand = *hands[1];
    manager.PS = *surface;
    manager.AS = sound;
    manager.Comets = comets;
    manager.Chakras = chakras;
    // A different clip from the hum above, so the test can tell that the sound was exchanged.
    manager.endClip = clip("Closing", 5);
    manager.alien = alien;
    pinch(false, false);
  }

  // The launcher sits under the hand, where launcher() searches for it. Its fire point is turned
  // up so that the beam meets the ceiling, and its ray effect starts switched off.
  xr::Hand& makeHand(const std::string& name, xr::HandType type, SceneObject& laserTemplate) {
    SceneObject& handObject = world.createObject(name);
    auto& hand = handObject.addComponent<xr::Hand>();
    hand.handType = type;
    SceneObject& launcherObject = world.createObject("LaserStart", &handObject.transform());
    SceneObject& firePoint = world.createObject("FirePoint", &launcherObject.transform());
    firePoint.transform().setLocalRotation(
        Quaternion::lookRotation(Vector3::up(), Vector3::forward()));
    SceneObject& rayParticles = world.createObject("RayParticles", &launcherObject.transform());
    rayParticles.setActive(false);
    auto& launcher = launcherObject.addComponent<LaserStart>();
    launcher.FirePoint = firePoint;
    launcher.RayParticles = rayParticles;
    launcher.Prefabs.emplace_back(laserTemplate);
    return hand;
  }

  engine::AudioClip& clip(const std::string& name, float seconds) {
    return engine::AudioClip::create(world, name, static_cast<int>(seconds * 8000), 1, 8000);
  }

  // Sets both hands on each call, so a hand left out goes back to its default position. The tests
  // step the world afterwards to let the new state take effect.
  void pinch(bool left, bool right, const Vector3& leftAt = kLeftHand,
             const Vector3& rightAt = kRightHand) {
    runtime.setHandState(xr::HandType::Left, handState(leftAt, left));
    runtime.setHandState(xr::HandType::Right, handState(rightAt, right));
  }

  LaserStart& launcher(int hand) const {
    return *hands[hand]->getComponentInChildren<LaserStart>();
  }
  // A stopped laser stays in the world for another second, frozen. Counting the ones that aren't
  // frozen tells whether a hand is firing now.
  std::size_t liveBeams() const {
    std::vector<Tarsel_Laser*> beams;
    world.findObjectsOfType(beams);
    std::size_t live = 0;
    for (Tarsel_Laser* b : beams) live += b->frozen() ? 0 : 1;
    return live;
  }
  float surfaceScale() const { return surface->transform().localScale().x; }

  // Opens the portal from a full volume without any beam.
  void open(float dt = kFrame) {
    visit._volume = 1;
    world.step(dt);
  }

  // Members are destroyed in reverse order, so the world goes before the loader it uses.
  StubLoader headset;  // outlives the world
  engine::World world;
  // Creating the controller resets these values, so a test has to set them after the scene is
  // built.
  PortalManager::Statics& visit = PortalManager::statics(world);
  xr::Runtime& runtime = world.service<xr::Runtime>();
  xr::Hand* hands[2] = {};
  PortalSurface* surface = nullptr;
  SceneObject& comets = world.createObject("Comets");
  SceneObject& alien = world.createObject("alien");
  std::vector<engine::Ref<ChakraControl>> chakras;
  SceneObject& managerObject = world.createObject("PortalManager");
  AudioSource& sound = managerObject.addComponent<AudioSource>();
  PortalManager& manager = managerObject.addComponent<PortalManager>();
};

struct PortalManagerTest : ::testing::Test, VisitScene {};

// The reset comes from adding the component; no step is needed.
TEST(PortalManagerStatics, ACreatedControllerStartsAFreshVisit) {
  engine::World world;
  PortalManager::Statics& visit = PortalManager::statics(world);
  visit._volume = 0.7f;
  visit.portal_opened = true;
  visit.readyToClose = true;
  world.createObject("PortalManager").addComponent<PortalManager>();
  EXPECT_EQ(visit._volume, 0);
  EXPECT_FALSE(visit.portal_opened);
  EXPECT_FALSE(visit.readyToClose);
}

// The visit and the room belong to their world: what one world's beam pumps or bounds it sets
// leave the other alone, a scene load keeps them, and a new controller resets only its own.
TEST(PortalManagerStatics, TwoWorldsHoldTheirOwnVolumeAndRoomBounds) {
  // The world is declared first, because both references are looked up in it.
  struct Side {
    Side() { world.logger().removeStandardErrorSink(); }
    engine::World world;
    PortalManager::Statics& visit = PortalManager::statics(world);
    PhasedRoomMovement::RoomData& room = PhasedRoomMovement::RoomData::statics(world);
  };
  // Both worlds are alive at the same time, so shared state would show up as a change in the wrong
  // one.
  Side pumping, bounded;
  ASSERT_NE(&pumping.visit, &bounded.visit);
  ASSERT_NE(&pumping.room, &bounded.room);

  // A beam pointing up at a ceiling in one world; a ceiling plane 3 m by 4 m at (1, 2.7, -2) as
  // the room's bounds in the other.
  pumping.world.instantiate(makeLaserTemplate(pumping.world, 5), {0, 1, 0},
                            Quaternion::lookRotation(Vector3::up(), Vector3::forward()));
  makeTarget(pumping.world, "Plane", {0, 3, 0}, {4, 0.02f, 4}, engine::Layers::kRoom, "Ceiling");
  SceneObject& plane = bounded.world.createObject("Ceiling plane");
  plane.transform().setPosition({1, 2.7f, -2});
  plane.transform().setLocalScale({3, 4, 0.01f});
  bounded.room.SetRoomBounds(&plane.transform());
  // The steps alternate between the worlds. Three frames of one beam give 3 × 0.001 = 0.003 in the
  // first and must leave the second at 0.
  for (int i = 0; i < 3; ++i) {
    pumping.world.step(kFrame);
    bounded.world.step(kFrame);
  }
  EXPECT_NEAR(pumping.visit._volume, 0.003f, 1e-6f);
  EXPECT_EQ(bounded.visit._volume, 0);
  EXPECT_FALSE(pumping.room.IsInitialized());
  ASSERT_TRUE(bounded.room.IsInitialized());
  // The bounds lie 0.5 m inside the plane along x and 0.6 m along z, and begin 2 m below it: 1 -
  // 1.5 + 0.5 = 0, 2.7 - 2 = 0.7 and -2 - 2 + 0.6 = -3.4.
  EXPECT_TRUE(near(bounded.room.MinBounds(), {0, 0.7f, -3.4f}));

  // Bounds set in the first world now must not replace those of the second.
  SceneObject& otherPlane = pumping.world.createObject("Ceiling plane");
  otherPlane.transform().setPosition({0, 2.5f, 0});
  otherPlane.transform().setLocalScale({4, 5, 0.01f});
  pumping.room.SetRoomBounds(&otherPlane.transform());
  EXPECT_TRUE(near(pumping.room.MinBounds(), {-1.5f, 0.5f, -1.9f}));
  EXPECT_TRUE(near(pumping.room.Center(), {0, 2.5f, 0}));
  EXPECT_TRUE(near(bounded.room.MinBounds(), {0, 0.7f, -3.4f}));
  EXPECT_TRUE(near(bounded.room.MaxBounds(), {2, 2.2f, -0.6f}));
  EXPECT_TRUE(near(bounded.room.Center(), {1, 2.7f, -2}));

  bounded.visit._volume = 0.25f;
  bounded.visit.portal_opened = true;
  // The load removes the plane, but the bounds measured from it have to stay, together with the
  // volume and the flags.
  bounded.world.loadSceneNow(bounded.world.scenes().addScene("next", [](engine::World&) {}));
  EXPECT_EQ(bounded.world.find("Ceiling plane"), nullptr);
  EXPECT_TRUE(bounded.room.IsInitialized());
  EXPECT_TRUE(near(bounded.room.MaxBounds(), {2, 2.2f, -0.6f}));
  EXPECT_EQ(bounded.visit._volume, 0.25f);
  EXPECT_TRUE(bounded.visit.portal_opened);

  // A new controller resets the visit of its own world; the other world keeps its 0.003.
  bounded.world.createObject("PortalManager").addComponent<PortalManager>();
  EXPECT_EQ(bounded.visit._volume, 0);
  EXPECT_FALSE(bounded.visit.portal_opened);
  EXPECT_NEAR(pumping.visit._volume, 0.003f, 1e-6f);
}

// Each beam adds 0.001 a frame, so two need about 500 frames. The controller works with the volume
// as it stood when the step began, which is why the surface lags one frame behind the pumping and
// the portal opens in the frame after the volume has reached 1.
TEST_F(PortalManagerTest, TwoBeamsPumpTheVolumeAndThePortalOpensInTheFrameWhoseClampReachesOne) {
  pinch(true, true);
  int frame = 0;
  int pumpingFrames = 0;
  float startOfStep = 0;
  float previousStart = 0;
  // The frame limit keeps a portal that never opens from hanging the test.
  while (!visit.portal_opened && frame < 700) {
    previousStart = startOfStep;
    startOfStep = visit._volume;
    world.step(kFrame);
    ++frame;
    // The opening frame is left out of the count, as the beams no longer decide its result.
    if (visit.portal_opened) break;
    const float grown = visit._volume - startOfStep;
    if (grown > 0) {
      ++pumpingFrames;
      ASSERT_NEAR(grown, 0.002f, 2e-6f) << "frame " << frame;
      // Size and drawing distance follow the value from before this frame's pumping: 0.5 gives a
      // scale of 0.6 and a distance of 100.
      EXPECT_NEAR(surfaceScale(), 1.2f * startOfStep, 1e-5f);
      EXPECT_NEAR(surface->maxRenderingDistance, 200 * startOfStep, 1e-3f);
    }
  }
  ASSERT_TRUE(visit.portal_opened);
  // The launchers make their lasers in frame 1, the beams cast from frame 2 on.
  EXPECT_NEAR(pumpingFrames, 500, 1);
  // The two extra frames are the first, in which the lasers are made, and the last, in which the
  // portal opens.
  EXPECT_EQ(frame, pumpingFrames + 2);
  EXPECT_GE(startOfStep, 1.0f);
  EXPECT_LT(previousStart, 1.0f);
  EXPECT_FLOAT_EQ(manager.volume, 1);
  EXPECT_FLOAT_EQ(surfaceScale(), 1.2f);
  EXPECT_FLOAT_EQ(surface->maxRenderingDistance, 200);
  EXPECT_TRUE(alien.activeSelf());
}

TEST_F(PortalManagerTest, AVolumeJustAboveOneIsClampedAndOpensThePortalInThatFrame) {
  // One step beforehand lets the components start with the portal still closed.
  world.step(kFrame);
  // Pumping in steps rarely lands on exactly 1, so a slight overshoot has to open the portal too
  // and must not make the surface larger than 1.2.
  visit._volume = 1.0004f;
  world.step(kFrame);
  EXPECT_TRUE(visit.portal_opened);
  EXPECT_FLOAT_EQ(manager.volume, 1);
  EXPECT_FLOAT_EQ(visit._volume, 1);
  EXPECT_FLOAT_EQ(surfaceScale(), 1.2f);
  EXPECT_FLOAT_EQ(surface->maxRenderingDistance, 200);
  EXPECT_TRUE(alien.activeSelf());
  // The alien appears with its lights still off; the sequence switches them on one by one later.
  EXPECT_FALSE(alien.transform().getChild(0)->sceneObject().activeSelf());
}

TEST_F(PortalManagerTest, WhileOpenPinchingDoesNothingAndTheCometsFollowTheSurface) {
  open();
  pinch(true, true);
  for (int i = 0; i < 5; ++i) {
    // The surface moves each frame, so comets placed just once would fall behind.
    surface->transform().setPosition({0.1f * static_cast<float>(i), 2.9f, 0});
    world.step(kFrame);
    EXPECT_FALSE(launcher(0).fire);
    EXPECT_FALSE(launcher(1).fire);
    EXPECT_EQ(liveBeams(), 0u);
    EXPECT_TRUE(near(comets.transform().position(), surface->transform().position()));
    EXPECT_FLOAT_EQ(surfaceScale(), 1.2f);  // the open portal keeps its size while the volume fades
    EXPECT_FLOAT_EQ(surface->maxRenderingDistance, 200);
  }
}

TEST_F(PortalManagerTest, TheOpenPortalTurnsOffLasersThatWereOn) {
  pinch(true, true);
  // The lasers are made in the first frame and are running in the second.
  runFrames(world, 2);
  ASSERT_EQ(liveBeams(), 2u);
  visit._volume = 1;
  runFrames(world, 2);  // opens, then holds the lasers off
  EXPECT_FALSE(launcher(0).fire);
  EXPECT_FALSE(launcher(1).fire);
  // The lasers may still exist in their last second, but frozen ones aren't counted.
  EXPECT_EQ(liveBeams(), 0u);
}

// The fade takes 0.5 per second, which is 1/120 per frame here. The opening frame doesn't fade, so
// 119 more frames leave 1/120 and the next one reaches 0.
TEST_F(PortalManagerTest, TheVolumeAndSoundFadeToZeroInTwoSecondsAtSixtyFramesPerSecond) {
  constexpr float k60 = 1.0f / 60;
  open(k60);
  ASSERT_TRUE(visit.portal_opened);
  runFrames(world, 119, k60);
  EXPECT_NEAR(visit._volume, 1.0f / 120, 1e-5f);
  EXPECT_NEAR(sound.volume(), 1.0f / 120, 1e-5f);
  world.step(k60);
  EXPECT_NEAR(visit._volume, 0, 1e-5f);
  runFrames(world, 30, k60);
  EXPECT_EQ(manager.volume, 0);  // held at 0 by the clamp at the start of each step
  // After the clamp a frame can still subtract one more step, so the stored volume may lie up to
  // 1/120 below 0, while the clamped value and the sound stay at 0.
  EXPECT_GE(visit._volume, -1.0f / 120 - 1e-6f);
  EXPECT_LE(visit._volume, 0);
  EXPECT_EQ(sound.volume(), 0);
}

TEST_F(PortalManagerTest, TheFadeStopsOnceTheChakrasAreActivated) {
  open();
  runFrames(world, 10);
  manager.chakrasActivated = true;
  const float held = visit._volume;
  // Set well away from the faded volume, so that a fade still writing to the sound would be
  // noticed.
  sound.setVolume(0.9f);
  runFrames(world, 10);
  EXPECT_FLOAT_EQ(visit._volume, held);
  EXPECT_FLOAT_EQ(sound.volume(), 0.9f);
}

// Counted from the opening, the creature is called at 120 s and the first light comes on at 130.
// Seven ramps of 10 s each end at about 200, the goodbye follows at 210, the creature begins to
// hold still at 220 and the portal is ready to close at 230.
TEST_F(PortalManagerTest, TheChakraSequenceRampsTheMarkersAndCallsTheCreature) {
  // The creature rides on the alien, in a room 2.5 m high, and starts with the sequence.
  SceneObject& ceilingPlane = world.createObject("Ceiling plane");
  ceilingPlane.transform().setPosition({0, 2.5f, 0});
  ceilingPlane.transform().setLocalScale({4, 5, 0.01f});
  // Needed before the alien is switched on, since the creature disables itself when it starts
  // without bounds.
  PhasedRoomMovement::RoomData::statics(world).SetRoomBounds(&ceilingPlane.transform());
  alien.addComponent<engine::Rigidbody>().setUseGravity(false);
  alien.addComponent<AudioSource>();
  // Added while the alien is off, so the creature's own 60 s wait counts from the opening.
  auto& creature = alien.addComponent<PhasedRoomMovement>();
  creature.targetGizmo = world.createObject("Gizmo").transform();

  open();
  const double opened = world.time().timeAsDouble();
  ASSERT_TRUE(alien.activeSelf());

  // What one marker did: the values its alpha took, the first and last frame in which it changed,
  // and the time its light came on. -1 stands for not yet.
  struct Ramp {
    std::vector<float> values;
    std::int64_t first = -1, last = -1;
    double lit = -1;
  };
  Ramp ramps[7];
  std::vector<float> alpha(7, 0);
  double faceTo = -1, leaving = -1, goodbye = -1, ready = -1;
  bool lightsOffAtGoodbye = false;
  // The sequence should take about 230 s; the limit of 240 ends the loop if it gets stuck.
  while (!visit.readyToClose && world.time().timeAsDouble() - opened < 240) {
    world.step(kFrame);
    const std::int64_t f = world.time().frameCount();
    const double t = world.time().timeAsDouble() - opened;
    for (int i = 0; i < 7; ++i) {
      const float a = chakras[static_cast<std::size_t>(i)]->alpha;
      const bool lit = alien.transform().getChild(i)->sceneObject().activeSelf();
      if (lit && ramps[i].lit < 0) ramps[i].lit = t;
      // Only changes are stored, so the number of values is the number of frames the ramp took.
      if (a != alpha[static_cast<std::size_t>(i)]) {
        if (ramps[i].first < 0) ramps[i].first = f;
        ramps[i].last = f;
        ramps[i].values.push_back(a);
        alpha[static_cast<std::size_t>(i)] = a;
      }
    }
    if (faceTo < 0 && creature.currentPhase == Phase::FaceTo) faceTo = t;
    if (leaving < 0 && creature.currentPhase == Phase::PatrolSmoothEnd) leaving = t;
    // The flag is set in the frame of the goodbye, so everything that belongs to that moment is
    // checked here, once.
    if (goodbye < 0 && manager.chakrasActivated) {
      goodbye = t;
      lightsOffAtGoodbye = true;
      for (int i = 0; i < 7; ++i) {
        lightsOffAtGoodbye =
            lightsOffAtGoodbye && !alien.transform().getChild(i)->sceneObject().activeSelf();
        EXPECT_TRUE(near(chakras[static_cast<std::size_t>(i)]
                             ->transform()
                             .getChild(0)
                             ->getChild(3)
                             ->localScale(),
                         {10, 10, 10}));
      }
      EXPECT_EQ(sound.clip(), manager.endClip.get());
      EXPECT_TRUE(sound.isPlaying());
      // The sound had faded to 0 long before, so a volume of 1 shows that it was raised again for
      // the closing clip.
      EXPECT_FLOAT_EQ(sound.volume(), 1);
      EXPECT_TRUE(comets.activeSelf());
    }
    if (visit.readyToClose) ready = t;
  }

  constexpr double kTick = 1.0 / 72;
  // A ramp takes 10 s, so a frame adds a tenth of its own length, 1/720.
  const float step = kFrame / 10;
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE("marker " + std::to_string(i));
    const Ramp& r = ramps[i];
    ASSERT_GE(r.values.size(), 2u);
    // The tolerance is wider here because each ramp can end a frame early or late and the next one
    // starts a frame after it, which adds up over seven markers.
    EXPECT_NEAR(r.lit, 130 + 10 * i, 10 * kTick);
    EXPECT_NEAR(r.values.front(), step, 1e-6f);
    // The last value written is the first at or above 1.
    EXPECT_GE(r.values.back(), 1.0f);
    // The ramp stops at the first value that isn't below 1, so it can overshoot by less than one
    // step.
    EXPECT_LT(r.values.back(), 1.0f + step + 1e-6f);
    EXPECT_LT(r.values[r.values.size() - 2], 1.0f);
    EXPECT_NEAR(static_cast<double>(r.values.size()), 720, 1);
    // The next marker starts in the frame that finds this ramp done.
    if (i < 6) {
      EXPECT_EQ(ramps[i + 1].first, r.last + 1);
    }
  }
  // The end of the last ramp is worked out from its start and its number of frames, since its true
  // length can differ from 10 s by a frame.
  const double rampsDone = ramps[6].lit + static_cast<double>(ramps[6].values.size()) * kTick;
  EXPECT_NEAR(faceTo, 120, 2 * kTick);
  EXPECT_NEAR(goodbye, rampsDone + 10, 2 * kTick);
  EXPECT_NEAR(goodbye, 210, 10 * kTick);
  EXPECT_TRUE(lightsOffAtGoodbye);
  EXPECT_NEAR(leaving, goodbye + 10, 2 * kTick);
  EXPECT_NEAR(ready, goodbye + 20, 2 * kTick);
  EXPECT_FALSE(comets.activeSelf());
  // The volume had faded to 0 and is put back to 1, so the closing begins with a full portal that
  // the lasers can drain.
  EXPECT_EQ(visit._volume, 1);

  // Closing: the surface follows the volume again.
  world.step(kFrame);
  EXPECT_FLOAT_EQ(surfaceScale(), 1.2f);
  EXPECT_FLOAT_EQ(surface->maxRenderingDistance, 200);
}

// After the sequence: the flags as the sequence leaves them.
struct ClosingTest : PortalManagerTest {
  ClosingTest() {
    visit.portal_opened = true;
    visit.readyToClose = true;
    manager.chakrasActivated = true;
    alien.setActive(true);
  }
};

TEST_F(ClosingTest, TheSurfaceFollowsTheVolumeAndTheAlienGoesBelowFivePercent) {
  struct Case {
    float volume;
    bool alienOn;
  };
  // The alien is still there at exactly 0.05 and goes only below that.
  const Case cases[] = {{0.5f, true}, {0.05f, true}, {0.04f, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    // An earlier case may have switched the alien off, which would make the next check
    // meaningless.
    alien.setActive(true);
    visit._volume = c.volume;
    world.step(kFrame);
    EXPECT_FLOAT_EQ(surfaceScale(), 1.2f * c.volume);
    EXPECT_FLOAT_EQ(surface->maxRenderingDistance, 200 * c.volume);
    EXPECT_EQ(alien.activeSelf(), c.alienOn);
  }
}

TEST_F(ClosingTest, BeamsOnTheCeilingShrinkThePortal) {
  visit._volume = 1;
  sound.setVolume(0.3f);
  pinch(true, true);
  // The second of these frames already drains the volume, so the reference value is taken after
  // them.
  runFrames(world, 2);
  EXPECT_TRUE(launcher(0).fire);
  EXPECT_TRUE(launcher(1).fire);
  const float before = visit._volume;
  runFrames(world, 10);
  EXPECT_NEAR(visit._volume, before - 10 * 0.002f, 1e-5f);
  // The surface shows the volume from the start of the frame, so after ten frames it has followed
  // nine of the ten steps.
  EXPECT_NEAR(surfaceScale(), 1.2f * (before - 9 * 0.002f), 1e-5f);
  EXPECT_FLOAT_EQ(sound.volume(), 0.3f);  // the closing state leaves the sound alone
}

TEST(PortalManager, TheHandPumpTailChangesOnlyTheSoundAndTheOrb) {
  struct Case {
    float volume;
    bool autoPumpIt;
    float heard;
    bool pumpAimOn;
  };
  // Pumping adds 0.001 and draining takes 0.005, so 0.5 becomes 0.501 or 0.495. The result goes to
  // the sound and the orb, while the portal's own volume stays as it was set.
  const Case cases[] = {
      {0.5f, true, 0.501f, true},
      {0.5f, false, 0.495f, true},
      {1, true, 1, false},  // 1.001 before the clamp switches the hint off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.volume) + (c.autoPumpIt ? " pumping" : " draining"));
    VisitScene scene;
    SceneObject& orbParent = scene.world.createObject("OrbParent");
    SceneObject& orb = scene.world.createObject("Orb", &orbParent.transform());
    // Placed away from the centre to show the difference: pumping brings the orb to the centre of
    // its parent, draining leaves it where it is.
    orb.transform().setLocalPosition({1, 1, 1});
    SceneObject& orbMeshes = scene.world.createObject("Meshes", &orb.transform());
    auto& mr = orbMeshes.addComponent<engine::MeshRenderer>();
    mr.setSharedMaterial(material(scene.world, "Mindful/Particles"));
    auto& orbSound =
        scene.world.createObject("OrbSound", &orb.transform()).addComponent<AudioSource>();
    auto& orbControl = orb.addComponent<orbController>();
    orbControl.MR = mr;
    orbControl.MR2 = mr;
    SceneObject& pumpAim = scene.world.createObject("PumpAim");
    scene.manager.current = orbControl;
    scene.manager.PumpAim = pumpAim;
    scene.manager.cardBoard = true;
    scene.manager.autoPumpIt = c.autoPumpIt;

    scene.visit._volume = c.volume;
    scene.world.step(kFrame);
    EXPECT_NEAR(scene.sound.volume(), c.heard, 1e-6f);
    EXPECT_NEAR(orbControl.multiplier, c.heard, 1e-6f);
    EXPECT_NEAR(orbSound.volume(), c.heard, 1e-6f);
    EXPECT_FLOAT_EQ(scene.visit._volume, c.volume);
    // The surface follows the portal's volume, not the pumped value that is heard.
    EXPECT_FLOAT_EQ(scene.surfaceScale(), 1.2f * c.volume);
    EXPECT_FLOAT_EQ(scene.surface->maxRenderingDistance, 200 * c.volume);
    EXPECT_EQ(pumpAim.activeSelf(), c.pumpAimOn);
    EXPECT_TRUE(
        near(orb.transform().localPosition(), c.autoPumpIt ? Vector3::zero() : Vector3{1, 1, 1}));
  }
}

TEST_F(PortalManagerTest, MeasuresTheHands) {
  struct Case {
    Vector3 left, right;
    float shift, height, distance;
    bool coherent;
  };
  // The head is at 1.7 m.
  const Case cases[] = {
      {{-0.2f, 1.2f, 0.3f}, {0.3f, 1.6f, 0.3f}, 0.4f, -0.3f, std::sqrt(0.25f + 0.16f), false},
      {{-0.3f, 1.9f, 0}, {0.3f, 2.0f, 0}, 0.1f, 0.25f, std::sqrt(0.36f + 0.01f), true},
  };
  for (const Case& c : cases) {
    pinch(false, false, c.left, c.right);
    world.step(kFrame);
    EXPECT_NEAR(manager.altimeterShift, c.shift, 1e-5f);
    EXPECT_NEAR(manager.avarageHeight, c.height, 1e-5f);
    EXPECT_NEAR(manager.distance, c.distance, 1e-5f);
    EXPECT_EQ(manager.coherent, c.coherent);
  }
  // Only level hands lower the remembered height, and only below what it was.
  EXPECT_FLOAT_EQ(manager.previousHeight, 0);
  // Level hands with a mean of 1.05 m are 0.65 m below the head, which is lower than 0 and is
  // therefore remembered.
  pinch(false, false, {-0.3f, 1.0f, 0}, {0.3f, 1.1f, 0});
  world.step(kFrame);
  EXPECT_NEAR(manager.previousHeight, -0.65f, 1e-5f);
}

}  // namespace
}  // namespace portal_experience_test
