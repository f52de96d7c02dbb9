/*
 * Pins down when a scene model request takes effect: not inside the call, but when the world steps
 * to the following frame. The tests compare handles and output vectors before and after a step,
 * and one component asks from the physics step to reach the service before its input step has run.
 */
#include "xr/scene_model/scene_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/xr/scene_model/scene_model_fixture.h"

namespace xr::test {
namespace {

TEST_F(SceneModelTest, EachRequestCompletesOnTheFrameAfterIt) {
  // Started before the first frame: rooms in frame 1, children in 2, then one anchor a frame.
  const Survey s = survey();
  std::vector<std::int64_t> expected;
  // One frame for the rooms, one for the children and nine for the anchors make 11; two resumes in
  // one frame would show as a repeated number.
  for (std::int64_t f = 1; f <= 11; ++f) expected.push_back(f);
  EXPECT_EQ(s.resumedOnFrame, expected);
}

TEST_F(SceneModelTest, NothingChangesInsideTheCall) {
  std::vector<Anchor> rooms;
  engine::Task<bool> fetch = scene.fetchRooms(rooms);
  EXPECT_FALSE(fetch.isCompleted());
  EXPECT_TRUE(rooms.empty());
  world.step(kFrame);
  ASSERT_TRUE(fetch.isCompleted());
  EXPECT_TRUE(fetch.result());
  ASSERT_EQ(rooms.size(), 1u);

  AnchorContainer container;
  ASSERT_TRUE(rooms[0].tryGetAnchorContainer(container));
  std::vector<Anchor> children;
  (void)container.fetchChildren(children);
  EXPECT_TRUE(children.empty());
  world.step(kFrame);
  ASSERT_EQ(children.size(), 9u);

  AnchorLocatable locatable;
  ASSERT_TRUE(children[0].tryGetLocatable(locatable));
  ScenePose pose;
  engine::Task<bool> enable = locatable.setEnabled(true);
  EXPECT_FALSE(locatable.isEnabled());
  EXPECT_FALSE(locatable.tryGetSceneAnchorPose(pose));
  world.step(kFrame);
  EXPECT_TRUE(enable.isCompleted() && enable.result());
  EXPECT_TRUE(locatable.tryGetSceneAnchorPose(pose));

  (void)locatable.setEnabled(false);
  EXPECT_TRUE(locatable.isEnabled());
  world.step(kFrame);
  EXPECT_FALSE(locatable.tryGetSceneAnchorPose(pose));
}

// Asks from the physics step, which runs before the service's input step in the same frame.
class PhysicsStepAsker : public engine::Component {
 public:
  // A member, since the fetch fills it in a later step, after fixedUpdate has returned.
  std::vector<Anchor> rooms;
  engine::Task<bool> fetch;
  std::int64_t askedOnFrame = -1;
  void fixedUpdate() override {
    if (askedOnFrame >= 0) return;
    askedOnFrame = world().time().frameCount();
    fetch = world().service<SceneModel>().fetchRooms(rooms);
  }
};

TEST_F(SceneModelTest, RequestsBeforeTheInputStepStillWaitForTheNextFrame) {
  auto& asker = world.createObject("asker").addComponent<PhysicsStepAsker>();
  while (asker.askedOnFrame < 0) world.step(kFrame);
  // The input step of the asking frame has run by now, so a service that answered all waiting
  // requests there would fail here.
  EXPECT_FALSE(asker.fetch.isCompleted());
  world.step(kFrame);
  EXPECT_TRUE(asker.fetch.isCompleted());
}

}  // namespace
}  // namespace xr::test
