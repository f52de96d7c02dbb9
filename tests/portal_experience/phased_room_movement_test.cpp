// The visiting creature: its timeline through the phases, the two requests and when they are
// honoured, the face-to target inside the room bounds and the patrol targets.
#include "portal_experience/phased_room_movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "tests/portal_experience/fixtures.h"

namespace portal_experience_test {
namespace {

using engine::AudioSource;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using Phase = PhasedRoomMovement::FlyPhase;
using Room = PhasedRoomMovement::RoomData;

// One frame at 72 frames per second. The time checks allow a few of these, because a phase can
// change only on a frame and the frame times add up with rounding.
constexpr double kTick = 1.0 / 72;
// Halfway through either 20 s flight, eased in or out, the creature is this high.
const float kHalfwayHeight = 100 - 97.5f * std::sin(engine::kPi / 4);

// The time is the raw world time; logged() converts it to the scale of t().
struct TimedLine {
  double time;
  std::string text;
};

// A room 2.5 m high whose ceiling plane is 4 m by 5 m at `ceilingAt` (bounds x −1.5..1.5,
// y 0.5..2, z −1.9..1.9 around the origin), the user's head at (0, 1.7, 0) looking along +z, and
// the creature with its body, sound and target marker.
struct CreatureScene {
  // The bounds are set before the creature takes its first step, because a creature that finds
  // none switches itself off. Passing false for withBounds sets up exactly that case.
  explicit CreatureScene(bool withBounds = true, Vector3 ceilingAt = {0, 2.5f, 0},
                         Vector3 ceilingScale = {4, 5, 0.01f}) {
    world.logger().removeStandardErrorSink();
    // The sink captures this, so the scene must not be copied or moved while its world is alive.
    world.logger().addSink([this](engine::LogLevel, std::string_view text) {
      logs.push_back({world.time().timeAsDouble(), std::string(text)});
    });
    if (withBounds) {
      SceneObject& plane = world.createObject("Ceiling plane");
      plane.transform().setPosition(ceilingAt);
      plane.transform().setLocalScale(ceilingScale);
      Room::statics(world).SetRoomBounds(&plane.transform());
    }
    // Drops whatever was logged while the room was set up, so that the list starts with the
    // creature.
    logs.clear();
    // The face-to target is computed from the camera with this tag. One test takes the tag away to
    // leave the creature without a camera.
    head.setTag("MainCamera");
    head.transform().setPosition({0, 1.7f, 0});
    head.addComponent<engine::Camera>();
    creature = &makeCreature("Creature");
  }

  // The start height of 1 m is far from the 100 m the creature jumps to in its first frame, so the
  // jump is visible. All creatures made here share the one target marker.
  PhasedRoomMovement& makeCreature(const std::string& name) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition({0, 1, 0});
    auto& body = o.addComponent<engine::Rigidbody>();
    body.setUseGravity(false);
    body.setIsKinematic(true);
    body.setDrag(1);
    o.addComponent<AudioSource>();
    auto& c = o.addComponent<PhasedRoomMovement>();
    c.Arrive = clip("Arrive");
    c.Patrol = clip("Patrol");
    c.Departure = clip("Departure");
    c.targetGizmo = gizmo.transform();
    return c;
  }

  // Each clip is 5 s of mono sound at 8000 samples per second, long enough to be still playing
  // when a test looks shortly after its start.
  engine::AudioClip& clip(const std::string& name) {
    return engine::AudioClip::create(world, name, 8000 * 5, 1, 8000);
  }

  // Game time since the creature's first frame.
  double t() const { return world.time().timeAsDouble() - kTick; }
  // The argument is a point in time on the scale of t(), not a duration.
  void runTo(double seconds) { runUntil(world, seconds + kTick); }
  // Steps until the creature enters `phase`; false when it does not within `limit` seconds.
  bool runToPhase(Phase phase, double limit = 300) {
    while (creature->currentPhase != phase) {
      if (t() > limit) return false;
      world.step(kFrame);
    }
    return true;
  }

  Vector3 position() const { return creature->transform().position(); }
  bool kinematic() const { return creature->getComponent<engine::Rigidbody>()->isKinematic(); }
  AudioSource& sound() const { return *creature->getComponent<AudioSource>(); }
  // Both parts are needed: a source can keep its clip after playback has ended, and it can be
  // playing a different one.
  bool playing(const engine::Ref<engine::AudioClip>& c) const {
    return sound().isPlaying() && sound().clip() == c.get();
  }
  // Finds the first line with exactly this text. A result of -1 means it was never logged, which
  // one test checks for with a value below 0.
  double logged(const std::string& text) const {
    for (const TimedLine& l : logs) {
      if (l.text == text) return l.time - kTick;
    }
    return -1;
  }

  std::vector<TimedLine> logs;  // before the world: its sink writes here until the world is gone
  engine::World world;
  SceneObject& head = world.createObject("Head");
  SceneObject& gizmo = world.createObject("TargetGizmo");
  PhasedRoomMovement* creature = nullptr;
};

struct CreatureTest : ::testing::Test, CreatureScene {};

// The expected times follow from each other: 60 s of waiting, 20 s of descent, then patrol until
// the request at 120. The leave request at 210 gives 10 s more in front of the user, 30 s of
// holding still, 2 s to the ceiling's centre and 20 s of rise, which ends at 272.
TEST_F(CreatureTest, TheWholeVisitWithBothRequests) {
  world.step(kFrame);
  EXPECT_EQ(PhasedRoomMovement::statics(world).PRM.get(), creature);
  EXPECT_EQ(creature->currentPhase, Phase::Initial);
  EXPECT_TRUE(near(position(), {0, 100, 0}));

  runTo(59.9);
  EXPECT_EQ(creature->currentPhase, Phase::Initial);
  EXPECT_TRUE(near(position(), {0, 100, 0}));

  ASSERT_TRUE(runToPhase(Phase::StartFly));
  EXPECT_NEAR(t(), 60, 2 * kTick);
  EXPECT_NEAR(logged("Фаза: Вход в комнату (StartFly)"), 60, 2 * kTick);
  EXPECT_TRUE(playing(creature->Arrive));
  // Halfway through the descent, which runs from 60 to 80 s.
  runTo(70);
  EXPECT_TRUE(near(position(), {0, kHalfwayHeight, 0}, 0.1f));

  ASSERT_TRUE(runToPhase(Phase::PatrolSmooth));
  EXPECT_NEAR(t(), 80, 2 * kTick);
  EXPECT_EQ(position(), (Vector3{0, 2.5f, 0}));  // the descent ends exactly at the centre
  // The patrol moves the body by forces, so it must not be kinematic. The phases that set the
  // position directly switch it back.
  EXPECT_FALSE(kinematic());
  EXPECT_NEAR(logged("Фаза: Патрулирование (бесконечно)"), 80, 2 * kTick);

  runTo(120);
  // The request only leaves a mark; the phase changes in the step that follows.
  PhasedRoomMovement::ChakraPiss(world);
  world.step(kFrame);
  EXPECT_EQ(creature->currentPhase, Phase::FaceTo);
  EXPECT_TRUE(kinematic());
  EXPECT_NEAR(logged("Фаза: Выход на позицию перед камерой (FaceTo)"), 120, 2 * kTick);
  // 3 m ahead of and 0.5 m above the head, held inside the room.
  EXPECT_TRUE(near(gizmo.transform().position(), {0, 2, 1.9f}));
  EXPECT_TRUE(near(creature->currentTarget, {0, 2, 1.9f}));

  // The patrol clip starts 10 s after the creature was called, hence the checks just before and
  // just after 130 s.
  runTo(129.9);
  EXPECT_FALSE(playing(creature->Patrol));
  runTo(130.1);
  EXPECT_TRUE(playing(creature->Patrol));

  // The target follows the head every frame.
  head.transform().setRotation(Quaternion::euler(0, 90, 0));
  runTo(209);
  EXPECT_TRUE(near(position(), {1.5f, 2, 0}, 1e-3f));

  runTo(210);
  // The creature goes on following the head for the 10 s after this call. Only the body changes at
  // once, from kinematic to free.
  PhasedRoomMovement::Goodbye(world);
  world.step(kFrame);
  EXPECT_EQ(creature->currentPhase, Phase::FaceTo);
  EXPECT_FALSE(kinematic());
  head.transform().setRotation(Quaternion::identity());
  // Each second closes a good third of the remaining distance, so 9.5 s reduce the roughly 2.4 m
  // to a few centimetres.
  runTo(219.5);
  EXPECT_EQ(creature->currentPhase, Phase::FaceTo);
  EXPECT_TRUE(near(position(), {0, 2, 1.9f}, 0.2f));

  ASSERT_TRUE(runToPhase(Phase::PatrolSmoothEnd));
  EXPECT_NEAR(t(), 220, 2 * kTick);
  EXPECT_TRUE(kinematic());
  const Vector3 held = position();
  const Vector3 firstTarget = creature->currentTarget;
  runTo(249.5);
  EXPECT_EQ(position(), held);                      // forces do not move a kinematic body
  EXPECT_NE(creature->currentTarget, firstTarget);  // while the patrol step goes on

  ASSERT_TRUE(runToPhase(Phase::EndFly));
  EXPECT_NEAR(t(), 250, 2 * kTick);
  EXPECT_NEAR(logged("Фаза: Уход из комнаты (EndFly)"), 250, 2 * kTick);
  EXPECT_TRUE(playing(creature->Departure));
  double atCentre = -1;  // the first move ends exactly at the centre of the ceiling
  // The time limit ends the loop if the centre is never met exactly; atCentre then stays at -1 and
  // the check below fails.
  while (atCentre < 0 && t() < 260) {
    world.step(kFrame);
    if (position() == Vector3{0, 2.5f, 0}) atCentre = t();
  }
  EXPECT_NEAR(atCentre, 252, 2 * kTick);
  // The rise takes 20 s from the centre, so this is its halfway point.
  runTo(atCentre + 10);
  EXPECT_TRUE(near(position(), {0, kHalfwayHeight, 0}, 0.1f));
  runTo(280);
  EXPECT_NEAR(logged("Цикл завершен."), 272, 3 * kTick);
  EXPECT_EQ(position(), (Vector3{0, 100, 0}));
  // The visit doesn't start over: EndFly remains the last phase.
  EXPECT_EQ(creature->currentPhase, Phase::EndFly);
}

// A request made while waiting or descending is dropped during the call itself, not kept for
// later. The leave request at 100 s is then served straight from the patrol: 10 s more of
// patrolling, and 30 s of holding still from 110 to 140.
TEST_F(CreatureTest, AComeForwardRequestBeforeThePatrolIsLostAndTheCreatureLeavesFromItsPatrol) {
  runTo(30);
  PhasedRoomMovement::ChakraPiss(world);
  EXPECT_FALSE(creature->faceToPending());
  runTo(70);
  ASSERT_EQ(creature->currentPhase, Phase::StartFly);
  PhasedRoomMovement::ChakraPiss(world);
  EXPECT_FALSE(creature->faceToPending());

  runTo(100);
  ASSERT_EQ(creature->currentPhase, Phase::PatrolSmooth);
  PhasedRoomMovement::Goodbye(world);
  // The mark stays set until the next step picks it up.
  EXPECT_TRUE(creature->goodbyePending());
  runTo(109.5);
  EXPECT_EQ(creature->currentPhase, Phase::PatrolSmooth);
  EXPECT_FALSE(kinematic());
  ASSERT_TRUE(runToPhase(Phase::PatrolSmoothEnd));
  EXPECT_NEAR(t(), 110, 2 * kTick);
  ASSERT_TRUE(runToPhase(Phase::EndFly));
  EXPECT_NEAR(t(), 140, 2 * kTick);
  EXPECT_LT(logged("Фаза: Выход на позицию перед камерой (FaceTo)"), 0);
}

// Had either request been kept, the creature would have left soon after the patrol began at 80 s.
// Still patrolling at 200 s also shows that it doesn't leave by itself.
TEST_F(CreatureTest, ALeaveRequestBeforeThePatrolIsLost) {
  runTo(30);
  PhasedRoomMovement::Goodbye(world);
  runTo(70);
  PhasedRoomMovement::Goodbye(world);
  EXPECT_FALSE(creature->goodbyePending());
  runTo(200);
  EXPECT_EQ(creature->currentPhase, Phase::PatrolSmooth);
}

// A come-forward request counts during the patrol only, and a leave request during the patrol or
// while facing the user. Once the departure has begun, both are dropped.
TEST_F(CreatureTest, RepeatedAndLateRequestsAreLost) {
  runTo(100);
  PhasedRoomMovement::ChakraPiss(world);
  world.step(kFrame);
  ASSERT_EQ(creature->currentPhase, Phase::FaceTo);
  PhasedRoomMovement::ChakraPiss(world);
  EXPECT_FALSE(creature->faceToPending());

  PhasedRoomMovement::Goodbye(world);
  ASSERT_TRUE(runToPhase(Phase::PatrolSmoothEnd));
  PhasedRoomMovement::Goodbye(world);
  EXPECT_FALSE(creature->goodbyePending());
  ASSERT_TRUE(runToPhase(Phase::EndFly));
  PhasedRoomMovement::Goodbye(world);
  PhasedRoomMovement::ChakraPiss(world);
  EXPECT_FALSE(creature->goodbyePending());
  EXPECT_FALSE(creature->faceToPending());
}

// The departure wins: the phase is FaceTo, but the body is already free, whereas a come-forward
// request alone makes it kinematic.
TEST_F(CreatureTest, BothRequestsAtOnceStartTheDepartureAtOnce) {
  runTo(100);
  ASSERT_EQ(creature->currentPhase, Phase::PatrolSmooth);
  PhasedRoomMovement::ChakraPiss(world);
  PhasedRoomMovement::Goodbye(world);
  world.step(kFrame);
  EXPECT_EQ(creature->currentPhase, Phase::FaceTo);
  EXPECT_FALSE(kinematic());  // the departure's first ten seconds
  EXPECT_FALSE(creature->faceToPending());
  EXPECT_FALSE(creature->goodbyePending());
  runTo(109.5);
  EXPECT_EQ(creature->currentPhase, Phase::FaceTo);
  EXPECT_TRUE(near(position(), {0, 2, 1.9f}, 0.1f));  // still following the target
  ASSERT_TRUE(runToPhase(Phase::PatrolSmoothEnd));
  EXPECT_NEAR(t(), 110, 2 * kTick);
  EXPECT_FALSE(playing(creature->Patrol));  // the come-forward routine never reached its clip
}

// The cases share one creature and run in order, each starting from where the previous one left
// it. The target is worked out afresh in every frame, so one step per case is enough.
TEST_F(CreatureTest, TheFaceToTargetIsClampedIntoTheRoomBounds) {
  runTo(100);
  PhasedRoomMovement::ChakraPiss(world);
  world.step(kFrame);
  ASSERT_EQ(creature->currentPhase, Phase::FaceTo);
  struct Case {
    const char* name;
    Vector3 head;
    Quaternion look;
    Vector3 target;
  };
  // Only the horizontal part of the view direction counts, brought back to full length. Looking
  // down by 30 degrees from z = -1 therefore still gives z = -1 + 3 = 2, cut to 1.9; the shortened
  // vector would end at about 1.6. Looking straight down leaves no horizontal part, so the target
  // stays above the head.
  const Case cases[] = {
      {"head 1.7 m under a 2.5 m ceiling", {0, 1.7f, 0}, Quaternion::identity(), {0, 2, 1.9f}},
      {"looking left", {0.5f, 1.2f, 0}, Quaternion::euler(0, -90, 0), {-1.5f, 1.7f, 0}},
      {"looking down at 30 degrees",
       {0.5f, 1.2f, -1},
       Quaternion::euler(30, 0, 0),
       {0.5f, 1.7f, 1.9f}},
      {"looking straight down", {0.2f, 1.7f, 0.3f}, Quaternion::euler(90, 0, 0), {0.2f, 2, 0.3f}},
      {"below the floor", {0, -1, 0}, Quaternion::euler(0, 180, 0), {0, 0.5f, -1.9f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    head.transform().setPosition(c.head);
    head.transform().setRotation(c.look);
    const Vector3 from = position();
    world.step(kFrame);
    EXPECT_TRUE(near(gizmo.transform().position(), c.target));
    EXPECT_TRUE(near(creature->currentTarget, c.target));
    // Each frame covers patrolSmoothSpeed × frame time of the remaining way.
    EXPECT_TRUE(near(position(), Vector3::lerpUnclamped(from, c.target, 0.5f * kFrame), 1e-4f));
  }
}

TEST_F(CreatureTest, WithoutAMainCameraTheCreatureStaysWhereItIs) {
  runTo(100);
  PhasedRoomMovement::ChakraPiss(world);
  world.step(kFrame);
  ASSERT_EQ(creature->currentPhase, Phase::FaceTo);
  // Without the tag there is no main camera. The creature then takes its own position as the
  // target, and the marker keeps its last place.
  head.setTag("Untagged");
  world.step(kFrame);
  const Vector3 at = position();
  const Vector3 marker = gizmo.transform().position();
  runFrames(world, 20);
  EXPECT_EQ(position(), at);
  EXPECT_EQ(creature->currentTarget, at);
  EXPECT_EQ(gizmo.transform().position(), marker);
}

TEST(Creature, PatrolTargetsAreDrawnInsideTheBoundsEveryFiveSeconds) {
  // A ceiling 1 m wide: no room at all along x, so every target has x = 0.25 exactly.
  CreatureScene scene(true, {0.25f, 2.5f, 0}, {1, 5, 0.01f});
  const Room& room = Room::statics(scene.world);
  ASSERT_EQ(room.MinBounds().x, room.MaxBounds().x);
  scene.world.step(kFrame);
  // Begins with the target drawn at the start; after that an entry is added whenever the target
  // differs from the last one recorded.
  std::vector<std::tuple<double, Vector3>> targets{{scene.t(), scene.creature->currentTarget}};
  ASSERT_TRUE(scene.runToPhase(Phase::PatrolSmooth));
  // The patrol begins at 80 s, so at least six retargets 5 s apart fit in before 112 s. With the
  // first target that makes the seven required below.
  while (scene.t() < 112) {
    scene.world.step(kFrame);
    if (scene.creature->currentTarget != std::get<1>(targets.back())) {
      targets.emplace_back(scene.t(), scene.creature->currentTarget);
    }
  }
  // The first target is drawn at start; patrol retargets 5 s after its timer was set.
  ASSERT_GE(targets.size(), 7u);
  const Vector3 lo = room.MinBounds(), hi = room.MaxBounds();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Vector3& p = std::get<1>(targets[i]);
    EXPECT_EQ(p.x, 0.25f) << i;
    EXPECT_TRUE(p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z) << i;
    // The first gap is skipped because it contains the wait and the descent, during which no new
    // target is drawn.
    if (i >= 2) {
      EXPECT_NEAR(std::get<0>(targets[i]) - std::get<0>(targets[i - 1]), 5, 2 * kTick) << i;
    }
  }
}

TEST(Creature, TheLaterOfTwoCreaturesReceivesTheRequests) {
  CreatureScene scene;
  PhasedRoomMovement& second = scene.makeCreature("Second");
  // The newer creature takes over as soon as it is added, before any step.
  EXPECT_EQ(PhasedRoomMovement::statics(scene.world).PRM.get(), &second);
  scene.runTo(100);
  ASSERT_EQ(scene.creature->currentPhase, Phase::PatrolSmooth);  // the first keeps its own routine
  ASSERT_EQ(second.currentPhase, Phase::PatrolSmooth);
  PhasedRoomMovement::ChakraPiss(scene.world);
  scene.world.step(kFrame);
  EXPECT_EQ(second.currentPhase, Phase::FaceTo);
  EXPECT_EQ(scene.creature->currentPhase, Phase::PatrolSmooth);
}

// The creature switches off before it would jump to 100 m, so it keeps its start position.
TEST(Creature, WithoutRoomBoundsItSwitchesItselfOffAndDropsTheRequests) {
  CreatureScene scene(false);
  scene.world.step(kFrame);
  EXPECT_FALSE(scene.creature->enabled());
  EXPECT_EQ(scene.creature->currentPhase, Phase::Initial);
  EXPECT_TRUE(near(scene.position(), {0, 1, 0}));
  for (const TimedLine& line : scene.logs)
    EXPECT_EQ(line.text.rfind("Фаза", 0), std::string::npos) << line.text;
  PhasedRoomMovement::ChakraPiss(scene.world);
  PhasedRoomMovement::Goodbye(scene.world);
  EXPECT_FALSE(scene.creature->faceToPending());
  EXPECT_FALSE(scene.creature->goodbyePending());
  // 70 s is past the point at which the descent would have begun.
  scene.runTo(70);
  EXPECT_EQ(scene.creature->currentPhase, Phase::Initial);
  EXPECT_TRUE(near(scene.position(), {0, 1, 0}));
}

// The stored reference has to read as null once its creature is gone, and both requests have to
// cope with that. The scene's own creature pointer is left dangling, so its helpers can't be used
// from here on.
TEST(Creature, RequestsToADestroyedCreatureDoNothing) {
  CreatureScene scene;
  scene.world.destroyImmediate(scene.creature->sceneObject());
  EXPECT_EQ(PhasedRoomMovement::statics(scene.world).PRM.get(), nullptr);
  PhasedRoomMovement::ChakraPiss(scene.world);
  PhasedRoomMovement::Goodbye(scene.world);
  scene.world.step(kFrame);
}

}  // namespace
}  // namespace portal_experience_test
