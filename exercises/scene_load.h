// A gaze (pointer) button that loads another scene once the user has looked at it long enough:
// entering plays a sound and the "show" animation; after 3 s the choice is committed, and at
// 4.5 s the scene with the button's index is loaded, optionally after a click and one second
// more. The scene binds the pointer events to OnPointerEnter and OnPointerExit.
#pragma once

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
}  // namespace engine

class SceneLoad : public engine::Component {
 public:
  // From 3 s of dwelling the count goes on whether or not the pointer stays.
  static constexpr float kCommitSeconds = 3.0f;
  static constexpr float kLoadSeconds = 4.5f;

  int sceneNumber = 0;
  bool WaitForClick = false;
  engine::Ref<engine::AudioSource> AS;
  engine::Ref<engine::AudioClip> Click;

  void OnPointerEnter();
  void OnPointerExit();
  void Load();
  engine::Sequence WaitForLoad();

  bool isShown() const { return show; }
  float dwellTime() const { return t; }
  bool loadStarted() const { return loaded_; }

 protected:
  void start() override;
  void update() override;

 private:
  engine::Ref<engine::Animator> A;
  bool show = false;
  float t = 0;
  bool loaded_ = false;
};
