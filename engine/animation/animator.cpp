/*
 * Poses an object's transforms each frame while AnimationSystem has it registered. animate() first
 * takes back the turns of the last inverse-kinematics pass, then advances and samples the clips,
 * and for a human skeleton resets the goals to that pose, lets the components' callbacks change
 * them and solves limbs and head. Taking back comes first because a bone without keys would
 * otherwise start from its solved pose and drift further each frame. The turned_ records carry the
 * rotations before and after solving from one frame to the next.
 */
#include "engine/animation/animator.h"

#include <cmath>

#include "engine/animation/animation_system.h"
#include "engine/animation/ik_solvers.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {

// Values outside the enum give -1, which the setters ignore and the getters answer with zero or
// identity.
int goalIndex(AvatarIKGoal goal) {
  const int i = static_cast<int>(goal);
  return i >= 0 && i < kIKGoalCount ? i : -1;
}

bool isFoot(AvatarIKGoal goal) {
  return goal == AvatarIKGoal::LeftFoot || goal == AvatarIKGoal::RightFoot;
}

// A child path such as "Arm/Hand" below `root`; null when a name is missing.
Transform* findPath(Transform& root, std::string_view path) {
  Transform* t = &root;
  while (t != nullptr && !path.empty()) {
    // For "Arm/Hand" the first round finds "Arm" and the second "Hand" below it; without a slash
    // the rest of the path is one name. An empty path returns the root.
    const std::size_t slash = path.find('/');
    t = t->find(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return t;
}

}  // namespace

Animator::Animator(const Animator& other)
    : Component(other),
      parameters_(other.parameters_),
      speed_(other.speed_),
      bones_(other.bones_),
      headForward_(other.headForward_),
      turned_(other.turned_) {
  clips_.reserve(other.clips_.size());
  // Copies what to play and how, but not the play time or the bound transforms, which belong to
  // the original's hierarchy; the copy binds its own when it first animates.
  for (const ClipSlot& slot : other.clips_) {
    ClipSlot copy;
    copy.clip = slot.clip;
    copy.playback = slot.playback;
    copy.parameter = slot.parameter;
    clips_.push_back(std::move(copy));
  }
}

Animator::~Animator() {
  // The service holds a plain pointer, so the animator must leave its list before it goes. system_
  // is null when it has already left or the service went first.
  if (system_ != nullptr) system_->remove(*this);
}

void Animator::onEnable() { world().service<AnimationSystem>().add(*this); }

void Animator::onDisable() {
  if (system_ != nullptr) system_->remove(*this);
}

const std::string& Animator::ownerName() const { return sceneObject().name(); }

// ---------------------------------------------------------------------------------------------
// Parameters

void Animator::addParameter(std::string name, AnimatorControllerParameterType type,
                            float defaultValue) {
  // The first declaration stands, with its type and value.
  if (parameters_.indexOf(name) >= 0) {
    world().logger().warning("Animator of '" + ownerName() + "': parameter '" + name +
                             "' is already declared");
    return;
  }
  parameters_.add(std::move(name), type, defaultValue);
}

void Animator::setFloat(std::string_view name, float value) {
  parameters_.setFloat(name, value, world().logger(), ownerName());
}
float Animator::getFloat(std::string_view name) const {
  return parameters_.getFloat(name, world().logger(), ownerName());
}
void Animator::setInteger(std::string_view name, int value) {
  parameters_.setInteger(name, value, world().logger(), ownerName());
}
int Animator::getInteger(std::string_view name) const {
  return parameters_.getInteger(name, world().logger(), ownerName());
}
void Animator::setBool(std::string_view name, bool value) {
  parameters_.setBool(name, value, world().logger(), ownerName());
}
bool Animator::getBool(std::string_view name) const {
  return parameters_.getBool(name, world().logger(), ownerName());
}
void Animator::setTrigger(std::string_view name) {
  parameters_.setTrigger(name, true, world().logger(), ownerName());
}
void Animator::resetTrigger(std::string_view name) {
  parameters_.setTrigger(name, false, world().logger(), ownerName());
}

// ---------------------------------------------------------------------------------------------
// Clips

int Animator::addClip(Ref<AnimationClip> clip, ClipPlayback playback, std::string parameter) {
  ClipSlot slot;
  slot.clip = std::move(clip);
  slot.playback = playback;
  slot.parameter = std::move(parameter);
  clips_.push_back(std::move(slot));
  // The slot's index, which clipTime and setClipTime take.
  return static_cast<int>(clips_.size()) - 1;
}

float Animator::clipTime(int index) const {
  if (index < 0 || index >= clipCount()) return 0;
  return clips_[static_cast<std::size_t>(index)].time;
}

void Animator::setClipTime(int index, float seconds) {
  if (index < 0 || index >= clipCount()) return;
  ClipSlot& slot = clips_[static_cast<std::size_t>(index)];
  const float length = slot.clip ? slot.clip->length() : 0.0f;
  slot.time = mathf::clamp(seconds, 0.0f, length);
}

void Animator::rebind() {
  // The next applyClips looks the paths up again, which is needed after children were renamed or
  // moved.
  for (ClipSlot& slot : clips_) slot.bound = false;
}

void Animator::bind(ClipSlot& slot) {
  const AnimationClip& clip = *slot.clip;
  // Set even when a path is missing, so the warning comes once per binding and not in each frame.
  slot.bound = true;
  slot.targets.clear();
  for (const AnimationClip::Target& target : clip.targets()) {
    Transform* t = findPath(transform(), target.path);
    if (t == nullptr) {
      world().logger().warning("Animator of '" + ownerName() + "': clip '" + clip.name() +
                               "' finds no '" + target.path + "'");
    }
    // A missing child is stored as null, because a target's place here must equal its index in the
    // clip.
    slot.targets.emplace_back(t);
  }
}

void Animator::advance(ClipSlot& slot, float dt) {
  const float length = slot.clip->length();
  switch (slot.playback) {
    case ClipPlayback::Loop:
      // With length 2, 1.5 + 1 wraps to 0.5. At negative speed 1.5 - 2 leaves -0.5, which the next
      // line lifts to 1.5. An empty clip stays at 0, as fmod by zero gives no number.
      slot.time = length > 0 ? std::fmod(slot.time + dt, length) : 0.0f;
      if (slot.time < 0) slot.time += length;
      break;
    case ClipPlayback::Once:
      slot.time = mathf::clamp(slot.time + dt, 0.0f, length);
      break;
    case ClipPlayback::TwoState: {
      // Runs toward the end while the parameter is true and back toward the start while it is
      // false, turning round from wherever it is.
      const bool forward = parameters_.getBool(slot.parameter, world().logger(), ownerName());
      slot.time = mathf::clamp(slot.time + (forward ? dt : -dt), 0.0f, length);
      break;
    }
    case ClipPlayback::Trigger:
      // A trigger restarts the clip even in mid-play, and this frame shows time 0 without adding
      // dt. After the end the clip holds its last pose until the next trigger.
      if (parameters_.consumeTrigger(slot.parameter, world().logger(), ownerName())) {
        slot.time = 0;
        slot.playing = true;
      } else if (slot.playing) {
        slot.time += dt;
        if (slot.time >= length) {
          slot.time = length;
          slot.playing = false;
        }
      }
      break;
  }
}

void Animator::applyClips(float dt) {
  // Clips are written one after another without blending; where two key the same component, the
  // later slot wins.
  for (ClipSlot& slot : clips_) {
    const AnimationClip* clip = slot.clip.get();
    if (clip == nullptr) continue;
    // The sizes differ when the clip has gained targets since it was bound.
    if (!slot.bound || slot.targets.size() != clip->targets().size()) bind(slot);
    advance(slot, dt);
    for (std::size_t i = 0; i < slot.targets.size(); ++i) {
      if (Transform* t = slot.targets[i].get()) clip->sample(static_cast<int>(i), slot.time, *t);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Skeleton

void Animator::setBoneTransform(HumanBodyBones bone, Transform* t) {
  const int i = boneIndex(bone);
  if (i < 0 || i >= kHumanBoneCount) return;
  bones_[static_cast<std::size_t>(i)] = t;
  // The saved rotations belong to the bone that was here before and must not be put back on the
  // new one.
  turned_[static_cast<std::size_t>(i)].saved = false;
  // The head faces where the body faces when it is given.
  if (bone == HumanBodyBones::Head && t != nullptr) {
    // The body's forward in the head's own axes. If the head bone is yawed 90 degrees from the
    // body, this is its local -x, and rotating that by the head gives the body's forward again.
    // Give the head while it faces straight ahead.
    headForward_ = Quaternion::inverse(t->rotation()) * transform().forward();
  }
}

Transform* Animator::getBoneTransform(HumanBodyBones bone) const {
  const int i = boneIndex(bone);
  if (i < 0 || i >= kHumanBoneCount) return nullptr;
  return bones_[static_cast<std::size_t>(i)].get();
}

// ---------------------------------------------------------------------------------------------
// Goals

bool Animator::writable(const char* what) {
  // Writes outside the pass are refused because runIKPass resets the goals before the callbacks.
  // The warning comes once per animator, whichever setter caused it.
  if (inIKPass_) return true;
  if (!warnedOutsidePass_) {
    warnedOutsidePass_ = true;
    world().logger().warning("Animator of '" + ownerName() + "': " + what +
                             " can only be set in the inverse-kinematics callback");
  }
  return false;
}

void Animator::setIKPosition(AvatarIKGoal goal, Vector3 position) {
  const int i = goalIndex(goal);
  if (i >= 0 && writable("IK goals")) goals_[static_cast<std::size_t>(i)].position = position;
}
void Animator::setIKRotation(AvatarIKGoal goal, Quaternion rotation) {
  const int i = goalIndex(goal);
  if (i >= 0 && writable("IK goals")) {
    // Kept at unit length because solve() blends toward it with slerp.
    goals_[static_cast<std::size_t>(i)].rotation = rotation.normalized();
  }
}
void Animator::setIKPositionWeight(AvatarIKGoal goal, float weight) {
  const int i = goalIndex(goal);
  if (i >= 0 && writable("IK goals")) {
    goals_[static_cast<std::size_t>(i)].positionWeight = mathf::clamp01(weight);
  }
}
void Animator::setIKRotationWeight(AvatarIKGoal goal, float weight) {
  const int i = goalIndex(goal);
  if (i >= 0 && writable("IK goals")) {
    goals_[static_cast<std::size_t>(i)].rotationWeight = mathf::clamp01(weight);
  }
}
Vector3 Animator::getIKPosition(AvatarIKGoal goal) const {
  const int i = goalIndex(goal);
  return i >= 0 ? goals_[static_cast<std::size_t>(i)].position : Vector3::zero();
}
Quaternion Animator::getIKRotation(AvatarIKGoal goal) const {
  const int i = goalIndex(goal);
  return i >= 0 ? goals_[static_cast<std::size_t>(i)].rotation : Quaternion::identity();
}
float Animator::getIKPositionWeight(AvatarIKGoal goal) const {
  const int i = goalIndex(goal);
  return i >= 0 ? goals_[static_cast<std::size_t>(i)].positionWeight : 0.0f;
}
float Animator::getIKRotationWeight(AvatarIKGoal goal) const {
  const int i = goalIndex(goal);
  return i >= 0 ? goals_[static_cast<std::size_t>(i)].rotationWeight : 0.0f;
}
void Animator::setLookAtPosition(Vector3 position) {
  if (writable("the look-at target")) lookAtPosition_ = position;
}
void Animator::setLookAtWeight(float weight) {
  if (writable("the look-at target")) lookAtWeight_ = mathf::clamp01(weight);
}

// ---------------------------------------------------------------------------------------------
// The frame

void Animator::animate(float deltaTime) {
  undoLastPass();
  // The speed scales the clips' time alone; a negative one plays them backward.
  applyClips(deltaTime * speed_);
  if (isHuman()) runIKPass();
}

void Animator::undoLastPass() {
  for (std::size_t i = 0; i < turned_.size(); ++i) {
    Turned& turned = turned_[i];
    if (!turned.saved) continue;
    // Cleared even if the bone is not put back, so that the next pass records a new starting pose.
    turned.saved = false;
    // A bone something else has turned since keeps that pose.
    Transform* bone = bones_[i].get();
    if (bone != nullptr && bone->localRotation() == turned.after) {
      bone->setLocalRotation(turned.before);
    }
  }
}

void Animator::runIKPass() {
  for (int g = 0; g < kIKGoalCount; ++g) {
    const Transform* end = getBoneTransform(limbBones(static_cast<AvatarIKGoal>(g)).end);
    const Transform& at = end != nullptr ? *end : transform();
    // Goals start at the pose the clips left, with zero weights, so a callback must set its
    // weights in each frame. Without an end bone the animator's own transform stands in.
    goals_[static_cast<std::size_t>(g)] = {at.position(), at.rotation(), 0.0f, 0.0f};
  }
  if (const Transform* head = getBoneTransform(HumanBodyBones::Head)) {
    // A point straight ahead of the head, so raising the weight without setting a target leaves
    // the head facing as it does.
    lookAtPosition_ = head->position() + head->rotation() * headForward_;
  }
  lookAtWeight_ = 0;

  inIKPass_ = true;
  // By index: a callback may add components.
  const SceneObject& object = sceneObject();
  for (std::size_t i = 0; i < object.components().size(); ++i) {
    Component* c = object.components()[i].get();
    if (!c->wantsAnimatorIK() || !c->started() || !c->isActiveAndEnabled()) continue;
    c->onAnimatorIK(0);
  }
  inIKPass_ = false;
  // A callback may have destroyed this animator.
  if (isAlive()) solve();
}

void Animator::save(HumanBodyBones bone) {
  const auto i = static_cast<std::size_t>(boneIndex(bone));
  Turned& turned = turned_[i];
  // The first rotation saved in a pass is the one to return to; a second save would record a bone
  // already bent. The bone must not be null, which the callers check.
  if (turned.saved) return;
  turned.saved = true;
  turned.before = bones_[i]->localRotation();
}

void Animator::solve() {
  const Quaternion body = transform().rotation();
  // Knees bend forward, elbows back and a little down, when a limb is straight.
  const Vector3 kneeHint = body * Vector3::forward();
  const Vector3 elbowHint = body * Vector3{0.0f, -0.5f, -1.0f}.normalized();
  for (int g = 0; g < kIKGoalCount; ++g) {
    const auto goal = static_cast<AvatarIKGoal>(g);
    const Goal& target = goals_[static_cast<std::size_t>(g)];
    // Zero weights leave the limb as the clips posed it and save nothing.
    if (target.positionWeight <= 0 && target.rotationWeight <= 0) continue;
    const LimbBones limb = limbBones(goal);
    Transform* upper = getBoneTransform(limb.upper);
    Transform* lower = getBoneTransform(limb.lower);
    Transform* end = getBoneTransform(limb.end);
    // A limb needs all three bones; the others are still solved.
    if (upper == nullptr || lower == nullptr || end == nullptr) continue;
    save(limb.upper);
    save(limb.lower);
    save(limb.end);
    // Read before the solver turns the upper and lower bones, which carries the end along.
    const Quaternion endRotation = end->rotation();
    if (target.positionWeight > 0) {
      // The weight moves the point to reach, not the joint angles: a hand at x = 0 with a goal at
      // 0.4 and weight 0.5 reaches for 0.2.
      const Vector3 reach = Vector3::lerp(end->position(), target.position, target.positionWeight);
      solveTwoBoneIK(*upper, *lower, *end, reach, isFoot(goal) ? kneeHint : elbowHint);
    }
    // The hand or foot keeps its facing as the limb bends, turned toward the goal's by weight.
    end->setRotation(Quaternion::slerp(endRotation, target.rotation, target.rotationWeight));
  }
  if (Transform* head = getBoneTransform(HumanBodyBones::Head); head && lookAtWeight_ > 0) {
    Transform* neck = getBoneTransform(HumanBodyBones::Neck);
    // The neck is optional; without it the solver gets null and the head alone.
    if (neck != nullptr) save(HumanBodyBones::Neck);
    save(HumanBodyBones::Head);
    solveLookAt(neck, *head, headForward_, lookAtPosition_, lookAtWeight_);
  }
  // Recorded once all solving is done, so that undoLastPass can tell a bone left alone since from
  // one that something else has turned.
  for (std::size_t i = 0; i < turned_.size(); ++i) {
    if (turned_[i].saved) turned_[i].after = bones_[i]->localRotation();
  }
}

}  // namespace engine
