// The portal lab run headless with its default user: balls fired into the entry portal leave the
// partner with their velocity turned by the pair and their speed kept, in the transporters'
// order of events; the rolling ball goes round by itself; the camera walked through arrives on
// the partner's side looking along the mapped direction; the gun puts portal A on the north wall;
// the printed lines, the trace and the run's end follow the timeline.
#include "scenes/lab_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "portal/portal.h"
#include "portal/portal_affector_sphere.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"
#include "portal/portalable_object.h"
#include "portal/straighten_tracking_space.h"
#include "portal/transform_through_portal.h"
#include "scenes/build_list.h"
#include "scenes/lab_reporter.h"
#include "scenes/run_report.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/math_matchers.h"
#include "tests/support/test_platform.h"
#include "xr/head_pose_driver.h"
#include "xr/sim/simulated_headset.h"

namespace scenes {
namespace {

using engine::Vector3;
using Quendal::Luminarch::Portal;
using Quendal::Luminarch::PortalableObject;
using Quendal::Luminarch::PortalTransporter;
namespace through = Quendal::Luminarch::TransformThroughPortal;

constexpr double kOneFrame = 1.0 / 72.0;

// One crossing as the test saw it: announced at the partner before the move, done after it.
struct Crossing {
  double time = 0;
  std::string object;
  std::string from;
  Vector3 velocityBefore, velocityAfter, expectedVelocity;
  Vector3 forwardBefore, forwardAfter, expectedForward;  // of the object's own transform
  Vector3 positionAfter;
  float partnerLocalZ = 0;  // where it stands relative to the partner surface after the move
  bool done = false;
};

class Lab : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new engine::World(test_support::testPlatform());
    registerBuildList(world_->scenes());
    auto& report = world_->service<RunReport>();
    report.out = &printed_;
    report.trace = trace_ = std::make_shared<std::ostringstream>();
    world_->loadSceneNow(world_->scenes().indexOf("lab"));
    std::vector<LabReporter*> reporters;
    world_->findObjectsOfType(reporters);
    ASSERT_EQ(reporters.size(), 1u);
    reporter_ = reporters[0];
    for (const auto& ref : reporter_->transporters) watch(*ref);
    while (!report.runEnded() && world_->time().timeAsDouble() < 30) {
      world_->step(test_support::kFrame);
    }
    endedAt_ = world_->time().timeAsDouble();
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
    crossings_.clear();
  }

  // Before a move the partner announces the arrival; after it the entry says it is gone.
  static void watch(PortalTransporter& t) {
    t.OnObjectTransportedToHere.addListener([&t](PortalableObject* o) {
      Portal* to = t.GetPortal();
      Portal* from = to->OtherPortal.get();
      const engine::Transform& s = from->PortalSurface->transform();
      const engine::Transform& d = to->PortalSurface->transform();
      Crossing c;
      c.time = world_->time().timeAsDouble();
      c.object = o->sceneObject().name();
      c.from = from->sceneObject().name();
      c.forwardBefore = o->transform().forward();
      c.expectedForward = through::direction(s, d, c.forwardBefore);
      if (const auto* body = o->_rigidbody.get()) {
        c.velocityBefore = body->velocity();
        c.expectedVelocity = through::direction(s, d, c.velocityBefore);
      }
      crossings_.push_back(c);
    });
    t.OnObjectTransportedAwayFromHere.addListener([&t](PortalableObject* o) {
      for (auto it = crossings_.rbegin(); it != crossings_.rend(); ++it) {
        if (it->done || it->object != o->sceneObject().name()) continue;
        it->done = true;
        it->forwardAfter = o->transform().forward();
        it->positionAfter = o->transform().position();
        if (const auto* body = o->_rigidbody.get()) it->velocityAfter = body->velocity();
        const Portal* to = t.GetPortal()->OtherPortal.get();
        it->partnerLocalZ =
            to->PortalSurface->transform().inverseTransformPoint(it->positionAfter).z;
        break;
      }
    });
  }

  static std::vector<const Crossing*> crossingsOf(const std::string& object) {
    std::vector<const Crossing*> out;
    for (const Crossing& c : crossings_) {
      if (c.object == object) out.push_back(&c);
    }
    return out;
  }
  // The printed lines that mention `what`, without their time stamps.
  static std::vector<std::string> linesAbout(const std::string& what) {
    std::vector<std::string> out;
    for (const auto& line : reporter_->lines()) {
      if (line.text.find(what) != std::string::npos) out.push_back(line.text);
    }
    return out;
  }

  static engine::World* world_;
  static LabReporter* reporter_;
  static std::ostringstream printed_;
  static std::shared_ptr<std::ostringstream> trace_;
  static std::vector<Crossing> crossings_;
  static double endedAt_;
};
engine::World* Lab::world_ = nullptr;
LabReporter* Lab::reporter_ = nullptr;
std::ostringstream Lab::printed_;
std::shared_ptr<std::ostringstream> Lab::trace_;
std::vector<Crossing> Lab::crossings_;
double Lab::endedAt_ = 0;

TEST_F(Lab, ThreeBallsFiredIntoAComeOutOfBWithTheirVelocityTurnedByThePair) {
  const auto bullets = crossingsOf("SphereGunBullet");
  ASSERT_GE(bullets.size(), 3u);
  // One per pinch (1.0, 2.0 and 3.0 s), each a little later through A.
  for (int i = 0; i < 3; ++i) {
    const Crossing& c = *bullets[static_cast<std::size_t>(i)];
    SCOPED_TRACE(i);
    ASSERT_TRUE(c.done);
    EXPECT_EQ(c.from, "PortalA");
    EXPECT_NEAR(c.time, 1.0 + i + 0.36, 0.1);
    EXPECT_TRUE(test_support::near(c.velocityAfter, c.expectedVelocity, 1e-3f));
    EXPECT_NEAR(c.velocityAfter.magnitude(), c.velocityBefore.magnitude(),
                0.01f * c.velocityBefore.magnitude());
    EXPECT_GT(c.velocityBefore.magnitude(), 7);
    // Just out of B's front, heading away from it.
    EXPECT_LT(c.partnerLocalZ, 0);
    EXPECT_GT(c.partnerLocalZ, -0.2f);
  }
}

TEST_F(Lab, TheTransportersEventsForABallArriveInTheirOrder) {
  std::vector<std::string> first;
  for (const std::string& line : linesAbout("SphereGunBullet")) {
    first.push_back(line.starts_with("teleport") ? "teleport" : line);
    if (first.size() == 6) break;
  }
  EXPECT_EQ(first, (std::vector<std::string>{
                       "TransporterA OnObjectEnteredPortal SphereGunBullet",
                       "TransporterA OnObjectExitedPortal SphereGunBullet",
                       "TransporterB OnObjectEnteredPortal SphereGunBullet",
                       "TransporterB OnObjectTransportedToHere SphereGunBullet", "teleport",
                       "TransporterA OnObjectTransportedAwayFromHere "
                       "SphereGunBullet"}));
}

TEST_F(Lab, TheRollingBallGoesRoundThePairByItselfUntilPortalAIsMoved) {
  const auto laps = crossingsOf("Ball");
  ASSERT_GE(laps.size(), 3u);
  double previous = -10;
  for (const Crossing* c : laps) {
    EXPECT_LT(c->time, 11.5);          // then A hangs on the north wall, off the ball's line
    EXPECT_GT(c->time - previous, 3);  // a lap of the 8 m room at about 2.5 m/s
    previous = c->time;
    EXPECT_TRUE(test_support::near(c->velocityAfter, c->expectedVelocity, 1e-3f));
    EXPECT_NEAR(c->velocityAfter.magnitude(), c->velocityBefore.magnitude(),
                0.01f * c->velocityBefore.magnitude());
    EXPECT_NEAR(c->positionAfter.y, 0.15f, 0.02f);  // still rolling on the floor
  }
  EXPECT_NEAR(laps[0]->time, 2.2, 0.1);
}

TEST_F(Lab, TheCameraWalkedThroughArrivesOnThePartnersSideLookingAlongTheMappedDirection) {
  const auto walks = crossingsOf("CenterEyeAnchor");
  ASSERT_EQ(walks.size(), 2u);
  // West through A at 1 m/s reaches its surface at 7.99 s, east through B with the stick at 14.51.
  const double expectedAt[] = {7.99, 14.51};
  const char* from[] = {"PortalA", "PortalB"};
  for (std::size_t i = 0; i < 2; ++i) {
    const Crossing& c = *walks[i];
    SCOPED_TRACE(i);
    ASSERT_TRUE(c.done);
    EXPECT_EQ(c.from, from[i]);
    EXPECT_NEAR(c.time, expectedAt[i], 2 * kOneFrame);
    EXPECT_LT(c.partnerLocalZ, 0);
    EXPECT_GT(c.partnerLocalZ, -0.05f);
    EXPECT_TRUE(test_support::near(c.forwardAfter, c.expectedForward, 1e-3f));
  }
  // Through the second pair (B on the east wall, A on the north one) a walk east comes out south.
  EXPECT_TRUE(test_support::near(walks[1]->forwardBefore, {1, 0, 0}, 1e-3f));
  EXPECT_TRUE(test_support::near(walks[1]->forwardAfter, {0, 0, -1}, 1e-3f));
}

TEST_F(Lab, TheGunPutsPortalAOnTheNorthWallOnce) {
  const auto placed = linesAbout("put at");
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0], "PortalA put at (2.48, 1.10, 4.00) on NorthWall");
  const Portal* a = reporter_->portals[0].get();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->wallCollider->sceneObject().name(), "NorthWall");
  EXPECT_NEAR(a->transform().localScale().x, 1, 0.011f);  // grown back to its size
  for (const auto& line : reporter_->lines()) {
    if (line.text == placed[0]) {
      EXPECT_NEAR(line.time, 11.5, kOneFrame);
    }
  }
}

TEST_F(Lab, EachLineIsStampedWithTheGameTimeAndTheRunEndsWithTheTimeline) {
  const std::string text = printed_.str();
  EXPECT_TRUE(std::regex_search(
      text, std::regex(R"((^|\n) +[0-9]+\.[0-9]{2} s  teleport CenterEyeAnchor out of PortalA: )"
                       R"(position \(-4\.00, 1\.70, 0\.00\) -> \(3\.98, 1\.70, 0\.00\))")));
  EXPECT_NE(text.find(" s  TransporterA OnObjectEnteredPortal SphereGunBullet\n"),
            std::string::npos);
  EXPECT_NE(text.find(", velocity none (no rigid body)\n"), std::string::npos);
  EXPECT_EQ(reporter_->lines().size(), reporter_->transporterEvents().size() +
                                           reporter_->teleports().size() + 1);  // + the gun
  EXPECT_NEAR(endedAt_, 20.5, kOneFrame);
}

TEST_F(Lab, TheLampFollowsTheBallItsSphereLightsThePortalsAndTheRigStaysLevel) {
  const engine::SceneObject* ball = world_->find("Ball");
  const engine::SceneObject* lamp = world_->find("BallLamp");
  ASSERT_NE(ball, nullptr);
  ASSERT_NE(lamp, nullptr);
  EXPECT_TRUE(test_support::near(lamp->transform().position(), ball->transform().position()));
  const auto* sphere = ball->getComponent<Quendal::Luminarch::PortalAffectorSphere>();
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(sphere->shaderName(), "_SphereParams1");
  // The ball left both portals last: each surface holds the far-away, tiny sphere.
  for (const char* name : {"PortalA", "PortalB"}) {
    const auto* portal = world_->find(name)->getComponent<Portal>();
    EXPECT_EQ(portal->PortalSurface->MyMaterialInstance()->getVector("_SphereParams1"),
              (engine::Vector4{999, 999, 999, 0.0001f}))
        << name;
  }
  // Both trips were level: the tracking space only ever turned about the vertical.
  const engine::SceneObject* space = world_->find("TrackingSpace");
  ASSERT_NE(space->getComponent<Quendal::Luminarch::StraightenTrackingSpace>(), nullptr);
  EXPECT_TRUE(test_support::near(space->transform().up(), {0, 1, 0}, 1e-4f));
}

TEST_F(Lab, TheTraceHoldsTheBallsPositionAndVelocityEachFrame) {
  std::istringstream rows(trace_->str());
  std::string header;
  std::getline(rows, header);
  EXPECT_EQ(header, "time,ball_x,ball_y,ball_z,ball_vx,ball_vy,ball_vz,ball_speed");
  int count = 0;
  std::string row;
  std::string first;
  while (std::getline(rows, row)) {
    if (count++ == 0) first = row;
  }
  EXPECT_EQ(count, static_cast<int>(world_->time().frameCount()));
  EXPECT_EQ(first, "0.0139,1.5000,0.1500,0.4000,-2.5000,0.0000,0.0000,2.5000");
}

TEST(LabInAWindow, TheKeyboardAndTheMouseFlyTheCameraThroughTheExampleController) {
  engine::World world{test_support::testPlatform()};
  registerBuildList(world.scenes());
  world.loadSceneNow(world.scenes().indexOf("lab"));
  world.service<xr::SimulatedHeadset>().useKeyboardMouse();  // as the player does in a window
  world.step(test_support::kFrame);
  engine::SceneObject* head = world.find("CenterEyeAnchor");
  ASSERT_NE(head, nullptr);
  EXPECT_FALSE(head->getComponent<xr::HeadPoseDriver>()->enabled());
  const engine::Transform& rig = *head->transform().parent()->parent();
  const Vector3 start = rig.position();
  const Vector3 forward = head->transform().forward();
  world.service<engine::Input>().feed().setKey(engine::Key::W, true);
  test_support::stepSeconds(world, 0.5);
  // The controller's speed of 1 m/s along the look: half a metre, and only once.
  EXPECT_NEAR(Vector3::distance(rig.position(), start), 0.5f, 0.03f);
  EXPECT_GT(Vector3::dot(rig.position() - start, forward), 0.45f);
}

}  // namespace
}  // namespace scenes
