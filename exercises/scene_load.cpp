/*
 * Pointer events only set a flag and play feedback; update() turns that flag into a dwell time and
 * calls Load() when it is long enough, which loads at once or through a short sequence.
 */
#include "exercises/scene_load.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

void SceneLoad::start() {
  A = getComponentInParent<engine::Animator>();
  AS = getComponentInChildren<engine::AudioSource>();
}

void SceneLoad::OnPointerEnter() {
  // The button's own source, which need not be AS (that one may sit on a child).
  if (auto* own = getComponent<engine::AudioSource>()) own->play();
  show = true;
  if (engine::Animator* a = A.get()) a->setBool("show", true);
}

void SceneLoad::OnPointerExit() {
  show = false;
  if (engine::Animator* a = A.get()) a->setBool("show", false);
}

void SceneLoad::Load() {
  if (WaitForClick) {
    startSequence(WaitForLoad());
  } else {
    world().scenes().loadScene(sceneNumber);
  }
}

engine::Sequence SceneLoad::WaitForLoad() {
  AS->setClip(Click);
  AS->setLoop(false);
  AS->play();
  co_await engine::waitSeconds(1);
  world().scenes().loadScene(sceneNumber);
}

void SceneLoad::update() {
  // Leaving at 2 s drops the count to 0; leaving at 3.2 s lets it run on.
  if (show || t >= kCommitSeconds) {
    t += world().time().deltaTime();
  } else {
    t = 0;
  }
  // `t` can stay above the limit for many frames, so the flag keeps the load to one start.
  if (t > kLoadSeconds && !loaded_) {
    loaded_ = true;
    Load();
  }
}
