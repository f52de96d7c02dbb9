/*
 * Plays clips and solves limb and head goals in a real world, stepping it frame by frame and
 * reading the transforms afterwards. A test sets up parameters, clips or goals, then calls
 * world.step, which runs the update and late callbacks, then the clips, then the
 * inverse-kinematics callback; the limbs are solved from what that callback set. The first fixture
 * has a button with one child for clips and parameters, the second a built humanoid whose hook
 * component runs the test's lambda. Lambdas capture locals by reference, so a test can change a
 * weight or a flag between frames.
 */
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation_test_support.h"
#include "engine/animation/animation_system.h"
#include "engine/animation/humanoid.h"

namespace engine::test {
namespace {

using B = HumanBodyBones;
using Type = AnimatorControllerParameterType;

// Shared by several recorders, so that the order of callbacks across objects can be read from one
// list.
struct Journal {
  std::vector<std::string> entries;
};

// Notes its per-frame and late callbacks; the late one may also move a transform.
class FrameRecorder : public Component {
 public:
  // Must be set before the first step, since both callbacks use it without a check.
  Journal* journal = nullptr;
  std::string label;
  // Null means that the late callback moves nothing.
  Transform* moves = nullptr;

 protected:
  void update() override { journal->entries.push_back("update:" + label); }
  void lateUpdate() override {
    journal->entries.push_back("late:" + label);
    if (moves) moves->setLocalPosition({9, 9, 9});
  }
};

// Adds an IK hook to its object in its first per-frame callback.
class HookAdder : public Component {
 public:
  // Counts the calls of the hook added later; it must outlive the world's last step.
  int* calls = nullptr;

 protected:
  void update() override {
    if (added_) return;
    added_ = true;
    // The pointer is copied into the lambda, so the hook does not depend on this component. Adding
    // it from inside update puts a new component in the world in the middle of a frame.
    sceneObject().addComponent<IKHook>().onIK = [c = calls](Animator&, int) { ++*c; };
  }

 private:
  bool added_ = false;
};

// The button carries the animator and Highlight is its child, so clips reach it by the path
// "Highlight". The world is declared first because the capture and the references are made from
// it, in this order.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() { world.logger().removeStandardErrorSink(); }

  World world;
  LogCapture log{world.logger()};
  SceneObject& button = world.createObject("Button");
  Animator& animator = button.addComponent<Animator>();
  Transform& highlight = world.createObject("Highlight", &button.transform()).transform();
  AnimationClip& clip = world.createAsset<AnimationClip>();
};

TEST_F(AnimatorTest, ParametersAreReachedFromTheObjectOrItsParents) {
  SceneObject& label = world.createObject("Label", &highlight);
  Component& probe = label.addComponent<IKHook>();
  // The search climbs from Label through Highlight to Button, two levels up.
  Animator* found = probe.getComponentInParent<Animator>();
  ASSERT_EQ(found, &animator);

  animator.addParameter("show", Type::Bool);
  animator.addParameter("x", Type::Float, 0.25f);
  animator.addParameter("steps", Type::Int, 2);
  animator.addParameter("go", Type::Trigger);
  EXPECT_EQ(animator.parameterCount(), 4);
  found->setBool("show", true);
  found->setFloat("x", found->getFloat("x") * 2);
  found->setInteger("steps", 5);
  found->setTrigger("go");
  EXPECT_TRUE(animator.getBool("show"));
  EXPECT_FLOAT_EQ(animator.getFloat("x"), 0.5f);
  EXPECT_EQ(animator.getInteger("steps"), 5);
  EXPECT_TRUE(animator.getBool("go"));
  animator.resetTrigger("go");
  EXPECT_FALSE(animator.getBool("go"));
  EXPECT_TRUE(log.lines().empty());

  animator.addParameter("x", Type::Bool);  // a second declaration is refused
  EXPECT_TRUE(log.contains("Animator of 'Button': parameter 'x' is already declared"));
  EXPECT_FLOAT_EQ(animator.getFloat("x"), 0.5f);
}

TEST_F(AnimatorTest, AnUnknownNameWarnsOncePerAnimatorAndChangesNothing) {
  Animator& other = world.createObject("Other").addComponent<Animator>();
  // Both animators are asked for the same bad name again and again, through a setter and a getter.
  // One line from each shows that the memory of warnings belongs to the animator and is not
  // shared.
  for (int i = 0; i < 3; ++i) {
    animator.setBool("show", true);
    other.setFloat("show", 1);
    EXPECT_FALSE(animator.getBool("show"));
  }
  EXPECT_EQ(animator.parameterCount(), 0);
  EXPECT_EQ(log.count("Animator of 'Button': parameter 'show' does not exist"), 1);
  EXPECT_EQ(log.count("Animator of 'Other': parameter 'show' does not exist"), 1);
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(AnimatorTest, TheShowClipPlaysForwardWhileTheBoolIsTrueAndBackWhenFalse) {
  // The scale grows from 1 to 1.5 in half a second, so at clip time t it is 1 + t. The loop below
  // uses this to check the pose along with the time.
  clip.addScaleKey("Highlight", 0, {1, 1, 1});
  clip.addScaleKey("Highlight", 0.5f, {1.5f, 1.5f, 1.5f});
  animator.addParameter("show", Type::Bool);
  const int show = animator.addClip(clip, ClipPlayback::TwoState, "show");

  // Each step starts from the clip time the one before left. Three frames forward give 0.3; four
  // more would give 0.7 but stop at the length, 0.5; one frame back gives 0.4, and eight back from
  // 0.5 stop at 0.
  const struct {
    bool on;
    int frames;  // of 0.1 s
    float time;
  } steps[] = {
      {false, 2, 0},     // held at the start
      {true, 3, 0.3f},   // forward
      {true, 4, 0.5f},   // held at the end
      {false, 1, 0.4f},  // backward from where it was, no jump
      {true, 1, 0.5f},   // and forward again
      {false, 8, 0},     // back to the start, held there
  };
  for (const auto& s : steps) {
    animator.setBool("show", s.on);
    for (int i = 0; i < s.frames; ++i) world.step(0.1f);
    EXPECT_NEAR(animator.clipTime(show), s.time, 1e-4f);
    const float scale = 1 + s.time;
    EXPECT_TRUE(near(highlight.localScale(), {scale, scale, scale}));
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AnimatorTest, LoopingAndOnceClipsAdvanceAtTheAnimatorsSpeed) {
  clip.addPositionKey("Highlight", 0, {0, 0, 0});
  clip.addPositionKey("Highlight", 1, {1, 0, 0});
  const int loop = animator.addClip(clip, ClipPlayback::Loop);
  const int once = animator.addClip(clip, ClipPlayback::Once);
  animator.setSpeed(2);
  // Three steps of 0.2 s at speed 2 make 1.2 s. The looping clip wraps past its length of 1 to
  // 0.2, while the other one stops at 1.
  for (int i = 0; i < 3; ++i) world.step(0.2f);  // 1.2 s of clip time
  EXPECT_NEAR(animator.clipTime(loop), 0.2f, 1e-4f);
  EXPECT_NEAR(animator.clipTime(once), 1.0f, 1e-6f);
  // The later clip wins where both key the same value.
  EXPECT_TRUE(near(highlight.localPosition(), {1, 0, 0}));
  animator.setClipTime(once, 0.25f);
  EXPECT_FLOAT_EQ(animator.clipTime(once), 0.25f);
  // A time past the end is held to the clip's length.
  animator.setClipTime(once, 7);
  EXPECT_FLOAT_EQ(animator.clipTime(once), 1);
}

TEST_F(AnimatorTest, ATriggeredClipStartsWhenTheTriggerIsSetAndResetsIt) {
  clip.addPositionKey("Highlight", 0, {0, 0, 0});
  clip.addPositionKey("Highlight", 0.3f, {0, 3, 0});
  animator.addParameter("pulse", Type::Trigger);
  const int pulse = animator.addClip(clip, ClipPlayback::Trigger, "pulse");
  world.step(0.1f);
  EXPECT_FLOAT_EQ(animator.clipTime(pulse), 0);  // waits for its trigger

  // The frame that consumes the trigger shows the clip at time 0 and does not advance it. The two
  // frames after that bring it to 0.2 of 0.3 s, two thirds of the way to y = 3, which is 2.
  animator.setTrigger("pulse");
  world.step(0.1f);
  EXPECT_FALSE(animator.getBool("pulse"));  // consumed by the clip
  EXPECT_FLOAT_EQ(animator.clipTime(pulse), 0);
  world.step(0.1f);
  world.step(0.1f);
  EXPECT_NEAR(highlight.localPosition().y, 2, 1e-4f);
  for (int i = 0; i < 5; ++i) world.step(0.1f);
  EXPECT_NEAR(highlight.localPosition().y, 3, 1e-4f);  // ends, holding its last pose

  animator.setTrigger("pulse");
  animator.resetTrigger("pulse");  // cancelled before the frame
  world.step(0.1f);
  // A restart would have put the time back to 0; it stays at the end, so the cancelled trigger had
  // no effect.
  EXPECT_NEAR(animator.clipTime(pulse), 0.3f, 1e-6f);
}

TEST_F(AnimatorTest, ClipTargetsAreFoundByPathAndAMissingOneWarnsOnce) {
  Transform& hand = world.createObject("Hand", &highlight).transform();
  clip.setName("Wave");
  // The three paths cover a grandchild, an object that does not exist and, with the empty path,
  // the animator's own object. The missing target must not stop the other two from being written.
  clip.addPositionKey("Highlight/Hand", 0, {0, 1, 0});
  clip.addPositionKey("Highlight/Foot", 0, {0, 1, 0});
  clip.addPositionKey("", 0, {0, 0, 5});
  animator.addClip(clip);
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_TRUE(near(hand.localPosition(), {0, 1, 0}));
  EXPECT_TRUE(near(button.transform().localPosition(), {0, 0, 5}));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("Animator of 'Button': clip 'Wave' finds no 'Highlight/Foot'"));

  // After the hierarchy changes, rebinding finds the new target.
  Transform& foot = world.createObject("Foot", &highlight).transform();
  // The new object alone is not enough to rely on: the animator is told to look its targets up
  // again, and then the path that failed before is found.
  animator.rebind();
  world.step(kFrame);
  EXPECT_TRUE(near(foot.localPosition(), {0, 1, 0}));
}

TEST_F(AnimatorTest, OnlyEnabledAnimatorsInActiveObjectsPlay) {
  clip.addPositionKey("Highlight", 0, {0, 0, 0});
  clip.addPositionKey("Highlight", 1, {1, 0, 0});
  const int index = animator.addClip(clip);
  AnimationSystem& system = world.service<AnimationSystem>();
  EXPECT_EQ(system.animatorCount(), 1);

  animator.setEnabled(false);
  // A disabled animator's time stands still, and so does that of one in an inactive object. The
  // last step can therefore add just its own 0.1 s, with no catching up for the two frames missed.
  world.step(0.1f);
  EXPECT_EQ(animator.clipTime(index), 0);
  animator.setEnabled(true);
  button.setActive(false);
  world.step(0.1f);
  EXPECT_EQ(animator.clipTime(index), 0);
  EXPECT_EQ(system.animatorCount(), 0);
  button.setActive(true);
  world.step(0.1f);
  EXPECT_NEAR(animator.clipTime(index), 0.1f, 1e-6f);

  // Destroying the object must also take its animator out of the system, which would otherwise
  // still count it.
  world.destroy(button);
  world.step(0.1f);
  EXPECT_EQ(system.animatorCount(), 0);
}

// One frame's order: late callbacks of every object, then each animator's clips, then the
// inverse-kinematics callback of the components beside it.
TEST(AnimatorFrame, LateCallbacksThenClipsThenTheIKCallback) {
  Journal journal;
  World world;
  SceneObject& avatar = world.createObject("Avatar");
  Animator& animator = avatar.addComponent<Animator>();
  // The inverse-kinematics pass needs a skeleton; without a hips bone the callback would not run
  // and "ik:0" would be absent.
  animator.setBoneTransform(B::Hips, &world.createObject("Hips", &avatar.transform()).transform());
  Transform& box = world.createObject("Box", &avatar.transform()).transform();
  AnimationClip& clip = world.createAsset<AnimationClip>();
  clip.addPositionKey("Box", 0, {1, 2, 3});
  animator.addClip(clip);

  auto& own = avatar.addComponent<FrameRecorder>();
  own.journal = &journal;
  own.label = "avatar";
  // The late callback puts the box at (9, 9, 9), and the clip writes (1, 2, 3) to the same
  // position. Whichever runs last wins, so the value seen in the hook tells their order.
  own.moves = &box;
  Vector3 seenInIK;
  avatar.addComponent<IKHook>().onIK = [&](Animator& a, int layer) {
    EXPECT_EQ(&a, &animator);
    journal.entries.push_back("ik:" + std::to_string(layer));
    seenInIK = box.localPosition();
  };
  auto& other = world.createObject("Other").addComponent<FrameRecorder>();
  other.journal = &journal;
  other.label = "other";

  world.step(kFrame);
  // Both updates come before either late callback: the phases run over all objects in turn, not
  // object by object.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"update:avatar", "update:other",
                                                       "late:avatar", "late:other", "ik:0"}));
  EXPECT_TRUE(near(seenInIK, {1, 2, 3}));  // the clip ran after the late callback moved the box
}

// A humanoid of 1.75 m standing at (1, 0, 2), turned 30 degrees to its right.
class HumanoidIKTest : public ::testing::Test {
 protected:
  // The avatar is moved after it is built, so positions and directions in these tests must go
  // through the avatar's place and facing. Mixing up world axes and avatar axes would show as an
  // error.
  HumanoidIKTest() {
    world.logger().removeStandardErrorSink();
    avatar.transform().setPositionAndRotation({1, 0, 2}, facing);
  }
  // Static because it is called while the members are still being initialized.
  static HumanoidSettings settings() {
    HumanoidSettings s;
    s.body = false;
    return s;
  }
  Transform& bone(B b) const { return *animator.getBoneTransform(b); }
  // A point given in the avatar's own axes, relative to a bone's rest position.
  Vector3 offsetFrom(B b, Vector3 local) const { return bone(b).position() + facing * local; }

  World world;
  LogCapture log{world.logger()};
  // Initialized before the constructor body runs, which uses it to turn the avatar.
  const Quaternion facing = Quaternion::angleAxis(30, Vector3::up());
  SceneObject& avatar = buildHumanoid(world, nullptr, settings());
  Animator& animator = *avatar.getComponent<Animator>();
  IKHook& hook = avatar.addComponent<IKHook>();
};

TEST_F(HumanoidIKTest, WithoutAClipAGoalStartsAtItsBoneWithNoWeight) {
  int calls = 0;
  hook.onIK = [&](Animator& a, int) {
    ++calls;
    for (const auto goal : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftHand,
                            AvatarIKGoal::RightHand}) {
      // The end bone is the one a goal drives, the foot or the hand. With no clip it is still at
      // rest when the callback runs.
      const Transform& end = bone(limbBones(goal).end);
      EXPECT_TRUE(near(a.getIKPosition(goal), end.position(), 1e-6f));
      EXPECT_TRUE(near(a.getIKRotation(goal), end.rotation()));
      EXPECT_EQ(a.getIKPositionWeight(goal), 0);
      EXPECT_EQ(a.getIKRotationWeight(goal), 0);
    }
  };
  world.step(kFrame);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(near(animator.getIKPosition(AvatarIKGoal::LeftFoot),
                   Vector3{1, 0, 2} + facing * humanoidRestPosition(B::LeftFoot, 1.75f), 1e-5f));
}

TEST_F(HumanoidIKTest, WithAClipAGoalStartsWhereTheClipPutItsBone) {
  AnimationClip& crouch = world.createAsset<AnimationClip>();
  // The clip lowers the hips by 0.1 m and turns the thigh, so the foot leaves its rest position by
  // clearly more than the 0.1 m checked below. A goal taken from the rest pose would fail.
  crouch.addPositionKey("Hips", 0, humanoidRestPosition(B::Hips, 1.75f) - Vector3{0, 0.1f, 0});
  crouch.addRotationKey("Hips/LeftUpperLeg", 0, Quaternion::angleAxis(-30, Vector3::right()));
  animator.addClip(crouch);
  const Vector3 rest = bone(B::LeftFoot).position();
  Vector3 seen, animated;
  hook.onIK = [&](Animator& a, int) {
    seen = a.getIKPosition(AvatarIKGoal::LeftFoot);
    animated = bone(B::LeftFoot).position();
  };
  world.step(kFrame);
  EXPECT_TRUE(near(seen, animated, 1e-6f));
  EXPECT_GT(Vector3::distance(seen, rest), 0.1f);
}

TEST_F(HumanoidIKTest, ReachableGoalsAreMetWithinAMillimetre) {
  // The feet come first: the loop below takes index 0 and 1 as legs when it picks the bending
  // direction.
  const struct {
    AvatarIKGoal goal;
    Vector3 offset;  // from the end bone at rest, in the avatar's axes
  } cases[] = {
      {AvatarIKGoal::LeftFoot, {0.05f, 0.25f, 0.15f}},
      {AvatarIKGoal::RightFoot, {-0.03f, 0.10f, -0.10f}},
      {AvatarIKGoal::LeftHand, {0.10f, 0.30f, 0.25f}},
      {AvatarIKGoal::RightHand, {-0.05f, 0.35f, 0.20f}},
  };
  Vector3 goals[4];
  // The goals are fixed in world space before the first frame, so they do not move along with the
  // limbs they pull.
  for (int i = 0; i < 4; ++i) goals[i] = offsetFrom(limbBones(cases[i].goal).end, cases[i].offset);
  hook.onIK = [&](Animator& a, int) {
    for (int i = 0; i < 4; ++i) {
      a.setIKPosition(cases[i].goal, goals[i]);
      a.setIKPositionWeight(cases[i].goal, 1);
    }
  };
  for (int frame = 0; frame < 3; ++frame) {  // the same every frame: nothing drifts
    world.step(kFrame);
    for (int i = 0; i < 4; ++i) {
      const LimbBones limb = limbBones(cases[i].goal);
      SCOPED_TRACE(std::string(humanBoneName(limb.end)));
      EXPECT_TRUE(near(bone(limb.end).position(), goals[i], 1e-3f));
      // Knees bend forward, elbows back.
      const Vector3 root = bone(limb.upper).position(), end = bone(limb.end).position();
      // The part of the middle joint's position that lies off the line from the limb's root to its
      // end. Its sign along the avatar's forward axis says which way the joint bends: positive for
      // a knee, negative for an elbow.
      const Vector3 offLine =
          Vector3::projectOnPlane(bone(limb.lower).position() - root, end - root);
      const float ahead = Vector3::dot(offLine, facing * Vector3::forward());
      const bool foot = i < 2;
      EXPECT_GT(foot ? ahead : -ahead, 0.01f);
    }
  }
}

TEST_F(HumanoidIKTest, AStraightLegBendsItsKneeTheWayTheBodyFaces) {
  // Another heading than the fixture's 30 degrees, so the bend must follow the avatar's present
  // rotation.
  const Quaternion turned = Quaternion::angleAxis(120, Vector3::up());
  avatar.transform().setRotation(turned);
  Transform& knee = bone(B::RightLowerLeg);
  Transform& foot = bone(B::RightFoot);
  // With x and z at 0, hip, knee and foot lie on one line and the pose gives no hint of a bending
  // direction.
  knee.setLocalPosition({0, knee.localPosition().y, 0});  // no bend to keep
  foot.setLocalPosition({0, foot.localPosition().y, 0});
  // Raising the foot by 0.3 m shortens the distance from the hip, so the knee has to leave the
  // line.
  const Vector3 goal = bone(B::RightFoot).position() + Vector3{0, 0.3f, 0};
  hook.onIK = [&](Animator& a, int) {
    a.setIKPosition(AvatarIKGoal::RightFoot, goal);
    a.setIKPositionWeight(AvatarIKGoal::RightFoot, 1);
  };
  world.step(kFrame);
  EXPECT_TRUE(near(bone(B::RightFoot).position(), goal, 1e-3f));
  const Vector3 hip = bone(B::RightUpperLeg).position();
  const Vector3 offLine = Vector3::projectOnPlane(knee.position() - hip, goal - hip);
  EXPECT_GT(Vector3::dot(offLine, turned * Vector3::forward()), 0.1f);
}

TEST_F(HumanoidIKTest, AnUnreachableFootGoalLeavesTheLegStraightTowardIt) {
  const Vector3 hip = bone(B::LeftUpperLeg).position();
  // Thigh plus shin, the farthest the foot can get from the hip.
  const float length =
      Vector3::distance(hip, bone(B::LeftLowerLeg).position()) +
      Vector3::distance(bone(B::LeftLowerLeg).position(), bone(B::LeftFoot).position());
  // The goal is about 1.64 m from the hip, since the squares 0.09, 2.25 and 0.36 add up to 2.7.
  // That is beyond the leg of a figure 1.75 m tall.
  const Vector3 goal = hip + facing * Vector3{-0.3f, -1.5f, 0.6f};
  hook.onIK = [&](Animator& a, int) {
    a.setIKPosition(AvatarIKGoal::LeftFoot, goal);
    a.setIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
  };
  world.step(kFrame);
  // Thigh and shin must both point along this direction, and the foot ends at the leg's full
  // length on it, short of the goal.
  const Vector3 dir = (goal - hip).normalized();
  EXPECT_TRUE(near((bone(B::LeftLowerLeg).position() - hip).normalized(), dir, 1e-3f));
  EXPECT_TRUE(near((bone(B::LeftFoot).position() - bone(B::LeftLowerLeg).position()).normalized(),
                   dir, 1e-3f));
  EXPECT_TRUE(near(bone(B::LeftFoot).position(), hip + dir * length, 1e-3f));
}

TEST_F(HumanoidIKTest, WeightsBlendBetweenTheAnimatedPoseAndTheGoal) {
  const Vector3 rest = bone(B::RightFoot).position();
  const Quaternion restRotation = bone(B::RightFoot).rotation();
  const Vector3 goal = offsetFrom(B::RightFoot, {0, 0.3f, 0.2f});
  // The tilt is applied on the left, so it turns about a world axis, the avatar's right, and lies
  // exactly 40 degrees from the rest rotation. Half the weight must then give 20.
  const Quaternion tilt = Quaternion::angleAxis(40, facing * Vector3::right()) * restRotation;
  float positionWeight = 0.5f, rotationWeight = 0;
  hook.onIK = [&](Animator& a, int) {
    a.setIKPosition(AvatarIKGoal::RightFoot, goal);
    a.setIKPositionWeight(AvatarIKGoal::RightFoot, positionWeight);
    a.setIKRotation(AvatarIKGoal::RightFoot, tilt);
    a.setIKRotationWeight(AvatarIKGoal::RightFoot, rotationWeight);
  };
  world.step(kFrame);
  // At half weight the foot lies midway between rest and goal. Its rotation weight is 0, so it
  // keeps its world rotation although the leg above it has turned.
  EXPECT_TRUE(near(bone(B::RightFoot).position(), Vector3::lerp(rest, goal, 0.5f), 1e-3f));
  EXPECT_TRUE(near(bone(B::RightFoot).rotation(), restRotation));  // the foot stays level

  positionWeight = 1;
  rotationWeight = 1;
  world.step(kFrame);
  EXPECT_TRUE(near(bone(B::RightFoot).position(), goal, 1e-3f));
  EXPECT_TRUE(near(bone(B::RightFoot).rotation(), tilt));

  rotationWeight = 0.5f;
  world.step(kFrame);
  EXPECT_NEAR(Quaternion::angle(bone(B::RightFoot).rotation(), restRotation), 20, 0.1f);
}

TEST_F(HumanoidIKTest, AGoalNoLongerSetLetsTheLimbGoBack) {
  bool reach = true;
  hook.onIK = [&](Animator& a, int) {
    // Leaving without a call is the case under test: weights from the frame before must not carry
    // over.
    if (!reach) return;
    a.setIKPosition(AvatarIKGoal::LeftHand, offsetFrom(B::LeftHand, {0.1f, 0.4f, 0.3f}));
    a.setIKPositionWeight(AvatarIKGoal::LeftHand, 1);
    a.setLookAtPosition(offsetFrom(B::Head, {1, 0, 1}));
    a.setLookAtWeight(1);
  };
  const Vector3 rest = bone(B::LeftHand).position();
  world.step(kFrame);
  EXPECT_GT(Vector3::distance(bone(B::LeftHand).position(), rest), 0.3f);
  reach = false;
  world.step(kFrame);
  EXPECT_TRUE(near(bone(B::LeftHand).position(), rest, 1e-5f));
  // The look-at is dropped too, so neck and head are checked along with the arm. A leftover turn
  // would build up from frame to frame, as no clip rewrites these bones.
  for (const B b : {B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, B::Neck, B::Head}) {
    EXPECT_TRUE(near(bone(b).localRotation(), Quaternion::identity(), 1e-3f));
  }
}

TEST_F(HumanoidIKTest, AnotherComponentsTurnOfABoneIsKept) {
  hook.onIK = [&](Animator& a, int) {
    a.setIKPosition(AvatarIKGoal::LeftFoot, offsetFrom(B::LeftFoot, {0, 0.2f, 0.2f}));
    a.setIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
  };
  world.step(kFrame);
  hook.onIK = nullptr;
  const Quaternion set = Quaternion::angleAxis(10, Vector3::right());
  // Written over the rotation the solver left on the thigh. The next frame must undo the solver's
  // turn of the shin, which nobody touched, but keep this new value on the thigh.
  bone(B::LeftUpperLeg).setLocalRotation(set);
  world.step(kFrame);
  EXPECT_TRUE(near(bone(B::LeftUpperLeg).localRotation(), set));
  EXPECT_TRUE(near(bone(B::LeftLowerLeg).localRotation(), Quaternion::identity()));
}

TEST_F(HumanoidIKTest, TheLookAtTurnsTheHeadTowardTheTarget) {
  // The target is 45 degrees to the left of where the avatar faces, 2 m away and slightly above
  // the head.
  const Vector3 target =
      offsetFrom(B::Head, Quaternion::angleAxis(-45, Vector3::up()) * Vector3{0, 0.2f, 2});
  float weight = 1;
  hook.onIK = [&](Animator& a, int) {
    a.setLookAtPosition(target);
    a.setLookAtWeight(weight);
  };
  world.step(kFrame);
  const Transform& head = bone(B::Head);
  EXPECT_LT(Vector3::angle(head.forward(), target - head.position()), 0.5f);
  EXPECT_GT(Quaternion::angle(bone(B::Neck).rotation(), facing), 5.0f);  // the neck helps

  weight = 0.5f;
  world.step(kFrame);
  // The full angle from straight ahead to the target; at weight 0.5 the head should cover half of
  // it, within a degree.
  const float full = Vector3::angle(facing * Vector3::forward(), target - head.position());
  EXPECT_NEAR(Vector3::angle(head.forward(), facing * Vector3::forward()), full / 2, 1.0f);
}

TEST_F(HumanoidIKTest, GoalsSetOutsideTheCallbackAreIgnoredWithOneWarning) {
  const Vector3 rest = bone(B::LeftFoot).position();
  // Three calls outside the callback share one warning, and the foot stays at rest although both a
  // goal and its full weight were given.
  animator.setIKPosition(AvatarIKGoal::LeftFoot, rest + Vector3{0, 0.3f, 0});
  animator.setIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
  animator.setLookAtWeight(1);
  world.step(kFrame);
  EXPECT_TRUE(near(bone(B::LeftFoot).position(), rest, 1e-6f));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains(
      "Animator of 'Humanoid': IK goals can only be set in the inverse-kinematics callback"));
}

TEST_F(HumanoidIKTest, OnlyEnabledComponentsBesideTheAnimatorAreCalled) {
  int own = 0, disabled = 0, onBone = 0;
  hook.onIK = [&](Animator&, int) { ++own; };
  IKHook& off = avatar.addComponent<IKHook>();
  off.onIK = [&](Animator&, int) { ++disabled; };
  off.setEnabled(false);
  // This hook is enabled but sits on the head bone, a descendant; the callback goes to components
  // on the animator's own object.
  bone(B::Head).sceneObject().addComponent<IKHook>().onIK = [&](Animator&, int) { ++onBone; };
  Journal journal;
  auto& plain = avatar.addComponent<FrameRecorder>();  // has no callback of its own
  plain.journal = &journal;
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_EQ(own, 2);
  EXPECT_EQ(disabled, 0);
  EXPECT_EQ(onBone, 0);
  // A component added during a frame waits for its first-frame callback.
  int late = 0;
  avatar.addComponent<HookAdder>().calls = &late;
  world.step(kFrame);  // the adder starts and adds the hook, which has not started yet
  EXPECT_EQ(late, 0);
  world.step(kFrame);
  EXPECT_EQ(late, 1);
  // Once found out, a component without the callback is passed over.
  EXPECT_FALSE(plain.wantsAnimatorIK());
  EXPECT_TRUE(hook.wantsAnimatorIK());

  // Without a skeleton there is no pass.
  animator.setBoneTransform(B::Hips, nullptr);
  // The hook ran in four frames so far, two before and two after the adder came, and the added one
  // ran once. Both counts must stand still in this fifth frame.
  world.step(kFrame);
  EXPECT_EQ(own, 4);
  EXPECT_EQ(late, 1);
}

}  // namespace
}  // namespace engine::test
