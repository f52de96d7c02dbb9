/*
 * Builds two stages 1.4 m apart, each with its own tracked head and hands, a target for each of
 * these and a humanoid. The flow is the same on both: the tracked transforms and their targets go
 * to a rig component, and RigTargetsIK takes those same targets for the limbs. The first avatar
 * gets its leg motion from a walk clip, the second from two linked foot solvers. The build runs in
 * order of dependency, since the wiring passes references to objects made earlier.
 */
#include "scenes/avatar_scene.h"

#include <string>

#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input_action.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "exercises/body/animate_on_input.h"
#include "exercises/body/character_legs.h"
#include "exercises/body/head_body_rig.h"
#include "exercises/body/ik_foot_solver.h"
#include "exercises/body/ik_target_follow_vr_rig.h"
#include "exercises/body/rig_targets_ik.h"
#include "exercises/body/step_sounds.h"
#include "exercises/body/walking_controller.h"
#include "scenes/avatar_reporter.h"
#include "scenes/avatar_walk_cycle.h"
#include "scenes/headset_start.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "scenes/simulated_keys.h"
#include "xr/hand.h"
#include "xr/head_pose_driver.h"
#include "xr/sim/timeline.h"

namespace scenes {

using engine::Color;
using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using engine::World;

namespace {

// Both humanoids, the hip keys of the walk clip and the first avatar's foot offset take this one
// height. If they differed, the clip would lift or sink the hips and the ankle height would not
// fit the body.
constexpr float kAvatarHeight = 1.75f;
// From the eyes to the head joint, in the head's own axes.
const Vector3 kEyesToHead{0, -0.1f, -0.08f};
// The standing user's eyes, in each stage's tracking space.
const Vector3 kStandingEyes{0, 1.7f, 0};

// A stage's tracked head and hands: the tracked user, copied onto each stage.
struct Tracked {
  Transform& head;
  Transform& left;
  Transform& right;
};

Tracked makeTracked(World& w, Transform& stage) {
  SceneObject& head = w.createObject("Tracked Head", &stage);
  head.addComponent<xr::HeadPoseDriver>();
  // The local positions set here also serve the build itself: buildAvatarScene reads the hands'
  // world positions to place their targets before any frame has run.
  head.transform().setLocalPosition(kStandingEyes);
  // Until tracking starts, as the standing user holds them.
  const xr::TrackingSample standing = xr::standingUser();
  SceneObject& left = w.createObject("Tracked LeftHand", &stage);
  left.addComponent<xr::Hand>().handType = xr::HandType::Left;
  left.transform().setLocalPosition(standing.left.pose.position);
  SceneObject& right = w.createObject("Tracked RightHand", &stage);
  right.addComponent<xr::Hand>().handType = xr::HandType::Right;
  right.transform().setLocalPosition(standing.right.pose.position);
  return {head.transform(), left.transform(), right.transform()};
}

// Takes a world position although the object hangs under the stage, so callers must add the
// stage's offset first. Setting it as a local position would count the 0.7 m shift twice.
Transform& makeTarget(World& w, const std::string& name, Transform& stage, Vector3 at) {
  Transform& t = w.createObject(name, &stage).transform();
  t.setPosition(at);
  return t;
}

// Value1D keeps the analogue amount of a trigger or grip, so a hand can close part of the way. The
// paths given all feed the one action.
engine::InputAction action(const std::string& name, std::initializer_list<const char*> paths) {
  engine::InputAction a(name, engine::InputActionType::Value1D);
  for (const char* path : paths) a.addBinding(path);
  return a;
}

}  // namespace

void buildAvatarScene(World& w) {
  w.createObject("HeadsetStart").addComponent<HeadsetStart>();
  loadDefaultUser(w, "avatar.json");

  // Light, sky and the ground both rigs stand and probe on.
  auto& sun = w.createObject("Light").addComponent<engine::Light>();
  sun.setType(engine::LightType::Directional);
  sun.transform().setRotation(Quaternion::euler(45, 150, 0));
  w.service<engine::RenderSettings>().setSkybox(
      makeMaterial(w, "Mindful/Skybox", Color::white(), "Sky"));
  engine::Material& groundMaterial =
      makeMaterial(w, "Mindful/Lit", {0.45f, 0.5f, 0.42f, 1}, "Ground");
  groundMaterial.setRenderQueue(engine::renderQueue::kGeometry);
  SceneObject& ground = makeShape(w, "Ground", nullptr, engine::createCubeMesh(w), groundMaterial);
  // A cube 0.1 high centred at -0.05 has its top face at y = 0, the floor level of both stages. A
  // new thickness needs this height set to minus half of it, or the tracked heights no longer
  // agree with the ground.
  ground.transform().setPosition({0, -0.05f, 2});
  ground.transform().setLocalScale({40, 0.1f, 40});
  ground.addComponent<engine::BoxCollider>();

  // The watching camera: in front of the stages and off to one side, so it sees the knees bend.
  SceneObject& eye = w.createObject("Main Camera");
  eye.setTag("MainCamera");
  auto& camera = eye.addComponent<engine::Camera>();
  camera.setNearClipPlane(0.1f);
  eye.transform().setPosition({1.8f, 1.3f, 3.6f});
  eye.transform().lookAt(Vector3{0, 0.8f, 0.7f});

  // --- The head-driven rig, on the left as the camera sees it (+x) ---
  SceneObject& stageA = w.createObject("HeadRig Stage");
  stageA.transform().setPosition({0.7f, 0, 0});
  const Tracked a = makeTracked(w, stageA.transform());
  // Worked through: the eyes (0, 1.7, 0) plus the offset give (0, 1.6, -0.08), and the stage moves
  // that to (0.7, 1.6, -0.08) in the world.
  const Vector3 headAt = stageA.transform().transformPoint(kStandingEyes + kEyesToHead);
  Transform& headTarget = makeTarget(w, "Head Target", stageA.transform(), headAt);
  Transform& leftTargetA = makeTarget(w, "LeftHand Target", stageA.transform(), a.left.position());
  Transform& rightTargetA =
      makeTarget(w, "RightHand Target", stageA.transform(), a.right.position());
  engine::HumanoidSettings settingsA;
  settingsA.name = "Head-Driven Avatar";
  settingsA.height = kAvatarHeight;
  settingsA.color = {0.86f, 0.62f, 0.46f, 1};
  SceneObject& avatarA = engine::buildHumanoid(w, &stageA.transform(), settingsA);
  auto& animatorA = *avatarA.getComponent<engine::Animator>();
  // Has to come before AvatarWalkCycle starts: that component takes the animator's last clip as
  // its own, so no other clip may be added after this one. It also declares the parameters the
  // cycle reads.
  AvatarWalkCycle::setUp(w, animatorA, kAvatarHeight);
  auto& headRig = avatarA.addComponent<HeadBodyRig>();
  // Pairs each tracked transform with its target. Only the head carries an offset, because the
  // tracked point is the eyes while the target stands for the head joint.
  headRig.head = {a.head, headTarget, kEyesToHead, {}};
  headRig.rightHand = {a.right, rightTargetA, {}, {}};
  headRig.leftHand = {a.left, leftTargetA, {}, {}};
  headRig.headConstraint = headTarget;
  headRig.turnFactor = 2;
  avatarA.addComponent<WalkingController>();
  avatarA.addComponent<AvatarWalkCycle>();
  auto& limbsA = avatarA.addComponent<RigTargetsIK>();
  limbsA.head = headTarget;
  limbsA.leftHand = leftTargetA;
  limbsA.rightHand = rightTargetA;
  // The ankle joint stands this high above the sole.
  avatarA.addComponent<CharacterLegs>().footOffset =
      engine::humanoidRestPosition(engine::HumanBodyBones::LeftFoot, kAvatarHeight).y;

  // --- The IK rig, on the right as the camera sees it (-x) ---
  SceneObject& stageB = w.createObject("IKRig Stage");
  stageB.transform().setPosition({-0.7f, 0, 0});
  const Tracked b = makeTracked(w, stageB.transform());
  const Vector3 headAtB = stageB.transform().transformPoint(kStandingEyes + kEyesToHead);
  Transform& headIK = makeTarget(w, "Head IK Target", stageB.transform(), headAtB);
  Transform& leftIK = makeTarget(w, "LeftHand IK Target", stageB.transform(), b.left.position());
  Transform& rightIK = makeTarget(w, "RightHand IK Target", stageB.transform(), b.right.position());
  engine::HumanoidSettings settingsB;
  settingsB.name = "IK Avatar";
  settingsB.height = kAvatarHeight;
  settingsB.color = {0.5f, 0.66f, 0.9f, 1};
  SceneObject& avatarB = engine::buildHumanoid(w, &stageB.transform(), settingsB);
  auto& animatorB = *avatarB.getComponent<engine::Animator>();
  // These four names link AnimateOnInput, RigTargetsIK and this animator. They are matched as
  // strings, so a renamed one must change here, in animationInputs and in limbsB alike.
  for (const char* name : {"Left Pinch", "Left Grip", "Right Pinch", "Right Grip"}) {
    animatorB.addParameter(name, engine::AnimatorControllerParameterType::Float);
  }
  auto& ikRig = avatarB.addComponent<IKTargetFollowVRRig>();
  ikRig.head = {b.head, headIK, kEyesToHead, {}};
  ikRig.leftHand = {b.left, leftIK, {}, {}};
  ikRig.rightHand = {b.right, rightIK, {}, {}};
  // The standing head joint is at 1.7 - 0.1 = 1.6 m, so the offset is -1.6, the drop from the head
  // to the floor where the body's root belongs.
  ikRig.headBodyPositionOffset = {0, -(kStandingEyes + kEyesToHead).y, 0};

  // The feet hang under the stage, which stays put: each sets its own world position.
  auto makeFoot = [&](const std::string& name, float side) -> IKFootSolver& {
    SceneObject& foot = w.createObject(name, &stageB.transform());
    // side is -1 or 1, which sets the feet 0.2 m apart, the left one at -x.
    foot.transform().setLocalPosition({side * 0.1f, 0, 0});
    auto& solver = foot.addComponent<IKFootSolver>();
    // The ground keeps the layer it was created with, and the foot probe looks in the default one.
    // Give the ground another layer and this mask has to follow.
    solver.terrainLayer = engine::layerBit(engine::Layers::kDefault);
    solver.body = avatarB.transform();
    solver.rayStartYOffset = 0.5f;
    return solver;
  };
  IKFootSolver& leftFoot = makeFoot("LeftFoot IK Target", -1);
  IKFootSolver& rightFoot = makeFoot("RightFoot IK Target", 1);
  // Linked only after both exist, since each solver refers to the other.
  leftFoot.otherFoot = rightFoot;
  rightFoot.otherFoot = leftFoot;

  auto& hands = avatarB.addComponent<AnimateOnInput>();
  hands.animator = animatorB;
  hands.animationInputs = {
      {"Left Pinch", action("Left Pinch", {"<XRController>{LeftHand}/trigger"})},
      {"Left Grip", action("Left Grip", {"<XRController>{LeftHand}/grip"})},
      {"Right Pinch", action("Right Pinch", {"<XRController>{RightHand}/trigger"})},
      {"Right Grip", action("Right Grip", {"<XRController>{RightHand}/grip"})},
  };
  auto& limbsB = avatarB.addComponent<RigTargetsIK>();
  limbsB.head = headIK;
  limbsB.leftHand = leftIK;
  limbsB.rightHand = rightIK;
  limbsB.leftFoot = leftFoot.transform();
  limbsB.rightFoot = rightFoot.transform();
  limbsB.leftGrip = "Left Grip";
  limbsB.leftPinch = "Left Pinch";
  limbsB.rightGrip = "Right Grip";
  limbsB.rightPinch = "Right Pinch";
  auto& steps = avatarB.addComponent<engine::AudioSource>();
  steps.setClip(makeTone(w, "Step", 95, 0.35f));
  // Looped so that the sound lasts until it is stopped, not just for one pass of the clip.
  steps.setLoop(true);
  avatarB.addComponent<StepSounds>();

  // The scripted user walks without keys: hold W for it while it walks.
  w.createObject("WalkKeys").addComponent<WalkKeys>().head = b.head;

  auto& reporter = w.createObject("AvatarReporter").addComponent<AvatarReporter>();
  reporter.leftFoot = leftFoot;
  reporter.rightFoot = rightFoot;
  reporter.walker = animatorA;
  reporter.headRig = headRig;
  reporter.ikBody = avatarB.transform();
  reporter.hands = animatorB;
  reporter.stepSound = steps;
  w.service<RunReport>().naturalSeconds = 30;
}

}  // namespace scenes
