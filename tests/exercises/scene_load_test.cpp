// Dwell-to-select buttons: entering plays the button's sound and raises "show"; 3 s of dwelling
// commit the choice and the scene loads at 4.5 s, or a click and a second later.
#include "exercises/scene_load.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace {

using engine::SceneObject;

// Frame steps whose sums are exact in floats: 3 s are 24 frames, 4.5 s 36.
constexpr float kStep = 0.125f;

struct Menu {
  explicit Menu(bool ownSound = true) {
    for (const char* name : {"zero", "one", "two"}) {
      world.scenes().addScene(name, [this, name](engine::World& w) {
        loads.push_back({name, w.time().timeAsDouble()});
      });
    }
    animator.addParameter("show", engine::AnimatorControllerParameterType::Bool);
    if (ownSound) {
      own = &button.addComponent<engine::AudioSource>();
      own->setClip(engine::AudioClip::create(world, "hover", 2205, 1, 22050));
    }
    child = &world.createObject("Sound", &button.transform()).addComponent<engine::AudioSource>();
    load.sceneNumber = 2;
    load.Click = engine::AudioClip::create(world, "click", 22050, 1, 22050);
    world.step(kStep);  // started
  }
  void step(int frames) {
    for (int i = 0; i < frames; ++i) world.step(kStep);
  }

  struct Load {
    std::string scene;
    double time;
  };
  engine::World world;
  std::vector<Load> loads;
  SceneObject& panel = world.createObject("Menu");
  engine::Animator& animator = panel.addComponent<engine::Animator>();
  SceneObject& button = world.createObject("Button", &panel.transform());
  engine::AudioSource* own = nullptr;
  engine::AudioSource* child = nullptr;
  SceneLoad& load = button.addComponent<SceneLoad>();
};

TEST(SceneLoad, EnteringPlaysTheButtonsSoundAndShowsIt) {
  Menu m;
  EXPECT_EQ(m.load.AS.get(), m.own);  // the object's own source comes first
  m.load.OnPointerEnter();
  EXPECT_TRUE(m.own->isPlaying());
  EXPECT_TRUE(m.load.isShown());
  EXPECT_TRUE(m.animator.getBool("show"));
  m.load.OnPointerExit();
  EXPECT_FALSE(m.load.isShown());
  EXPECT_FALSE(m.animator.getBool("show"));
}

TEST(SceneLoad, WithoutASourceOfItsOwnEnteringPlaysNothing) {
  Menu m(false);
  EXPECT_EQ(m.load.AS.get(), m.child);
  m.load.OnPointerEnter();
  EXPECT_FALSE(m.child->isPlaying());
  EXPECT_TRUE(m.animator.getBool("show"));
}

TEST(SceneLoad, LookingAwayBeforeThreeSecondsStartsTheDwellAgain) {
  Menu m;
  m.load.OnPointerEnter();
  m.step(23);  // 2.875 s
  EXPECT_FLOAT_EQ(m.load.dwellTime(), 2.875f);
  m.load.OnPointerExit();
  m.step(1);
  EXPECT_EQ(m.load.dwellTime(), 0.0f);
  m.step(100);
  EXPECT_TRUE(m.loads.empty());
  m.load.OnPointerEnter();
  m.step(2);
  EXPECT_FLOAT_EQ(m.load.dwellTime(), 0.25f);
}

TEST(SceneLoad, ThreeSecondsCommitAndTheSceneLoadsAtFourAndAHalf) {
  Menu m;
  const double entered = m.world.time().timeAsDouble();
  m.load.OnPointerEnter();
  m.step(26);  // 3.25 s, then the pointer leaves
  m.load.OnPointerExit();
  m.step(10);  // 4.5 s: not yet past it
  EXPECT_FLOAT_EQ(m.load.dwellTime(), 4.5f);
  EXPECT_TRUE(m.loads.empty());
  m.step(1);
  ASSERT_EQ(m.loads.size(), 1u);
  EXPECT_EQ(m.loads[0].scene, "two");
  EXPECT_DOUBLE_EQ(m.loads[0].time - entered, 37 * kStep);
}

TEST(SceneLoad, WaitingForTheClickLoadsASecondLater) {
  Menu m;
  m.load.WaitForClick = true;
  const double entered = m.world.time().timeAsDouble();
  m.load.OnPointerEnter();
  m.step(37);
  EXPECT_TRUE(m.loads.empty());
  EXPECT_EQ(m.load.AS->clip(), m.load.Click.get());
  EXPECT_FALSE(m.load.AS->loop());
  EXPECT_TRUE(m.load.AS->isPlaying());
  m.step(7);
  EXPECT_TRUE(m.loads.empty());
  m.step(1);
  ASSERT_EQ(m.loads.size(), 1u);
  EXPECT_NEAR(m.loads[0].time - entered, 5.5, kStep + 1e-9);
}

TEST(SceneLoad, LoadsOnce) {
  Menu m;
  m.load.sceneNumber = 7;  // not in the build list: the request is refused, and not repeated
  m.load.OnPointerEnter();
  m.step(60);
  EXPECT_TRUE(m.load.loadStarted());
  EXPECT_TRUE(m.loads.empty());
}

}  // namespace
