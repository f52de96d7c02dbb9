// Animates the object it sits on: named parameters that scene components read and write, clips
// of transform keys (looping, once, a two-state clip that a bool plays forward and back, or a
// clip that a trigger starts) and, on a humanoid skeleton, the inverse-kinematics pass. Once a
// frame, after the late per-frame callbacks, it applies its clips, then calls onAnimatorIK(0) of
// the enabled, started components on its object, which set limb and look-at goals; then two-bone
// solvers bend the limbs toward the weighted goals and the head turns toward the look-at target.
//
// Goals hold for one pass only: each pass starts with every goal at its bone (as the clips left
// it) with weight 0. What the pass turns is undone before the next frame's clips, so the pose
// never drifts and a goal that is no longer set lets its limb go back.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_parameters.h"
#include "engine/animation/human_bones.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class AnimationSystem;

// How a clip's time moves each frame (scaled by the animator's speed).
enum class ClipPlayback {
  Loop,      // on and on, wrapping at the clip's length
  Once,      // from the start to the end, then holds the last pose
  TwoState,  // forward while the bool parameter is true, backward while false, held at both ends
  Trigger,   // holds until the trigger parameter is set, then plays once from the start (and
             // resets the trigger)
};

class Animator : public Component {
 public:
  Animator() = default;
  // Parameters, clips, bones and settings; the copy binds its clips afresh.
  Animator(const Animator& other);
  ~Animator() override;

  // --- Parameters (declared by the scene builder) ---
  void addParameter(std::string name, AnimatorControllerParameterType type, float defaultValue = 0);
  const AnimatorParameters& parameters() const { return parameters_; }
  int parameterCount() const { return parameters_.count(); }
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  // Also reads and writes triggers.
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);

  // --- Clips ---
  // `parameter` names the bool of a two-state clip or the trigger of a triggered one. Clips
  // apply in the order added, a later one overriding what an earlier one keyed. Returns the
  // clip's index.
  int addClip(Ref<AnimationClip> clip, ClipPlayback playback = ClipPlayback::Loop,
              std::string parameter = {});
  int clipCount() const { return static_cast<int>(clips_.size()); }
  // Seconds into the clip; 0 for an index out of range.
  float clipTime(int index) const;
  void setClipTime(int index, float seconds);
  // Finds the clips' targets again by path (after the hierarchy under the animator changed).
  void rebind();
  float speed() const { return speed_; }
  void setSpeed(float speed) { speed_ = speed; }

  // --- Humanoid skeleton ---
  void setBoneTransform(HumanBodyBones bone, Transform* transform);
  Transform* getBoneTransform(HumanBodyBones bone) const;
  // A humanoid has its hips; the inverse-kinematics pass runs only on one.
  bool isHuman() const { return getBoneTransform(HumanBodyBones::Hips) != nullptr; }

  // --- Inverse-kinematics goals (set them from onAnimatorIK) ---
  void setIKPosition(AvatarIKGoal goal, Vector3 position);
  void setIKRotation(AvatarIKGoal goal, Quaternion rotation);
  void setIKPositionWeight(AvatarIKGoal goal, float weight);
  void setIKRotationWeight(AvatarIKGoal goal, float weight);
  // As set in this pass, or where the goal's bone is (its world position and rotation).
  Vector3 getIKPosition(AvatarIKGoal goal) const;
  Quaternion getIKRotation(AvatarIKGoal goal) const;
  float getIKPositionWeight(AvatarIKGoal goal) const;
  float getIKRotationWeight(AvatarIKGoal goal) const;
  void setLookAtPosition(Vector3 position);
  void setLookAtWeight(float weight);

  // Called by the animation system once a frame.
  void animate(float deltaTime);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class AnimationSystem;

  struct ClipSlot {
    Ref<AnimationClip> clip;
    ClipPlayback playback = ClipPlayback::Loop;
    std::string parameter;
    float time = 0;
    bool playing = false;  // a triggered clip between its trigger and its end
    bool bound = false;
    std::vector<Ref<Transform>> targets;  // one per clip target, absent when not found
  };
  struct Goal {
    Vector3 position;
    Quaternion rotation;
    float positionWeight = 0;
    float rotationWeight = 0;
  };
  // A bone's local rotation before and after the pass turned it.
  struct Turned {
    Quaternion before, after;
    bool saved = false;
  };

  const std::string& ownerName() const;
  void bind(ClipSlot& slot);
  void advance(ClipSlot& slot, float dt);
  void applyClips(float dt);
  void undoLastPass();
  void runIKPass();
  void solve();
  void save(HumanBodyBones bone);
  bool writable(const char* what);

  AnimatorParameters parameters_;
  std::vector<ClipSlot> clips_;
  float speed_ = 1;

  std::array<Ref<Transform>, kHumanBoneCount> bones_;
  Vector3 headForward_ = Vector3::forward();  // the head's facing, in its own space
  std::array<Goal, kIKGoalCount> goals_{};
  Vector3 lookAtPosition_;
  float lookAtWeight_ = 0;
  std::array<Turned, kHumanBoneCount> turned_{};
  bool inIKPass_ = false;
  bool warnedOutsidePass_ = false;

  AnimationSystem* system_ = nullptr;
  int systemIndex_ = -1;
};

}  // namespace engine
