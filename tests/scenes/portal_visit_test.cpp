// The whole ceiling portal visit, run headless with the default room and user, checked against
// the road of one visit: opening, t = 120, 130 to 200, 210, 230 and the close.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "portal_experience/phased_room_movement.h"
#include "portal_experience/portal_manager.h"
#include "scenes/build_list.h"
#include "scenes/visit_reporter.h"
#include "tests/support/test_platform.h"

namespace scenes {
namespace {

constexpr float kFrame = 1.0f / 72.0f;
constexpr double kOneFrame = 1.0 / 72.0;

class PortalVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new engine::World(test_support::testPlatform());
    registerBuildList(world_->scenes());
    world_->loadSceneNow(world_->scenes().indexOf("portal"));
    for (int i = 0; i < 300 * 72; ++i) world_->step(kFrame);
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
};
engine::World* PortalVisit::world_ = nullptr;
VisitReporter* PortalVisit::reporter_ = nullptr;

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

}  // namespace
}  // namespace scenes
