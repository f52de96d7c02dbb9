/*
 * Flies the creature through its phases with two cooperating parts: coroutines that set
 * currentPhase and wait, and update, which moves the creature according to that phase. In StartFly
 * and EndFly the coroutine writes the position itself and update stays passive. Outside requests
 * only raise flags on the shared PRM instance; update turns them into a new routine, replacing the
 * running one. Room bounds must be set before start, or the component disables itself.
 */
#include "portal_experience/phased_room_movement.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"

using engine::Vector3;

void PhasedRoomMovement::RoomData::SetRoomBounds(const engine::Transform* roomBoundsTransform) {
  if (roomBoundsTransform == nullptr) {
    log_.error("Room Bounds Transform не может быть NULL!");
    isInitialized_ = false;
    return;
  }
  const Vector3 p = roomBoundsTransform->position();
  center_ = p;
  const Vector3 s = roomBoundsTransform->localScale();
  log_.info("Scale " + s.toString());
  // The plane's local y extent lies along world z.
  const float hx = std::abs(s.x) * 0.5f;
  const float hz = std::abs(s.y) * 0.5f;
  // A 4 by 5 ceiling at height 3 over the origin gives x -1.5..1.5, y 1..2.5 and z -1.9..1.9. The
  // plane must be wider than 1 and deeper than 1.2, or min would pass max.
  minBounds_ = {p.x - hx + 0.5f, p.y - 2.0f, p.z - hz + 0.6f};
  maxBounds_ = {p.x + hx - 0.5f, p.y - 0.5f, p.z + hz - 0.6f};
  isInitialized_ = true;
  log_.info("Границы комнаты установлены: Min=" + minBounds_.toString() +
            ", Max=" + maxBounds_.toString());
}

// Only raises a flag, which the creature's update acts on; in other phases the request is dropped,
// not remembered.
void PhasedRoomMovement::ChakraPiss(engine::World& world) {
  if (PhasedRoomMovement* prm = statics(world).PRM.get();
      prm && prm->currentPhase == FlyPhase::PatrolSmooth) {
    prm->faceToRequested = true;
  }
}

void PhasedRoomMovement::Goodbye(engine::World& world) {
  PhasedRoomMovement* prm = statics(world).PRM.get();
  if (prm &&
      (prm->currentPhase == FlyPhase::PatrolSmooth || prm->currentPhase == FlyPhase::FaceTo)) {
    prm->goodbyeRequested = true;
  }
}

// Fast start and soft stop: halfway through the time, about 0.71 of the way is covered. EaseIn
// mirrors it, with about 0.29.
float PhasedRoomMovement::EaseOut(float t) { return std::sin(t * engine::kPi / 2.0f); }
float PhasedRoomMovement::EaseIn(float t) { return 1.0f - std::cos(t * engine::kPi / 2.0f); }

void PhasedRoomMovement::awake() { statics().PRM = this; }

void PhasedRoomMovement::start() {
  const RoomData& room = roomData();
  if (room.IsInitialized()) {
    currentTarget = GetRandomPointInBounds();
    randomTargetChangeTimer = randomTargetChangeInterval;
  }
  if (!room.IsInitialized()) {
    setEnabled(false);
    return;
  }
  const Vector3 c = room.Center();
  transform().setPosition({c.x, outerHeight, c.z});
  startMovement(FullMovementRoutine());
}

void PhasedRoomMovement::update() {
  const float dt = world().time().deltaTime();
  if (faceToRequested && currentPhase == FlyPhase::PatrolSmooth) {
    startMovement(FaceToRoutine());
    faceToRequested = false;
  }
  // Checked after the face-to request, so when both are pending the leaving routine replaces the
  // one just started.
  if (goodbyeRequested &&
      (currentPhase == FlyPhase::PatrolSmooth || currentPhase == FlyPhase::FaceTo)) {
    startMovement(EndFlyRoutine());
    goodbyeRequested = false;
  }
  switch (currentPhase) {
    case FlyPhase::FaceTo: {
      // Recomputed every frame, so the creature keeps following the user's head.
      currentTarget = CalculateFaceToTarget();
      // Covers a fraction of the remaining distance: at speed 0.5 and a 0.02 s frame, 1 percent.
      // The upper clamp stops a long frame from overshooting.
      const float f = engine::mathf::clamp(patrolSmoothSpeed * dt, 0.0f, 1.0f);
      transform().setPosition(Vector3::lerpUnclamped(transform().position(), currentTarget, f));
      break;
    }
    case FlyPhase::PatrolSmooth:
    case FlyPhase::PatrolSmoothEnd:
      patrolStep(dt);
      break;
    case FlyPhase::Initial:
    case FlyPhase::StartFly:
    case FlyPhase::EndFly:
      break;
  }
}

void PhasedRoomMovement::startMovement(engine::Sequence sequence) {
  // At most one routine drives the creature.
  if (movementSequence) stopSequence(movementSequence);
  movementSequence = startSequence(std::move(sequence));
}

void PhasedRoomMovement::patrolStep(float dt) {
  auto* body = getComponent<engine::Rigidbody>();
  const Vector3 position = transform().position();
  if (body) {
    // The pull grows with the distance to the target, as the vector is not normalized.
    body->addForce(currentTarget - position, engine::ForceMode::Force);
    const Vector3 d = position - roomData().Center();
    const float length = d.magnitude();
    // At the exact centre there is no outward direction, and dividing by the length would fail.
    const Vector3 n = length > 1e-5f ? d / length : Vector3::zero();
    // A weak push away from the room centre that fades with distance: 0.025 at 1 m.
    body->addForce(n * 0.05f / (length + 1.0f), engine::ForceMode::Force);
  }
  randomTargetChangeTimer -= dt;
  if (randomTargetChangeTimer <= 0) {
    currentTarget = GetRandomPointInBounds();
    randomTargetChangeTimer = randomTargetChangeInterval;
  }
}

Vector3 PhasedRoomMovement::GetRandomPointInBounds() {
  auto& random = world().service<engine::Random>();
  const Vector3 lo = roomData().MinBounds();
  const Vector3 hi = roomData().MaxBounds();
  const float x = random.range(lo.x, hi.x);
  const float y = random.range(lo.y, hi.y);
  const float z = random.range(lo.z, hi.z);
  return {x, y, z};
}

Vector3 PhasedRoomMovement::CalculateFaceToTarget() {
  engine::Camera* camera = engine::Camera::main(world());
  if (camera == nullptr) return transform().position();
  const engine::Transform& cam = camera->transform();
  Vector3 f = cam.forward();
  // Flattened so that the user's head pitch doesn't change how far ahead the target lies.
  f.y = 0;
  f = f.normalized();
  const Vector3 c = cam.position();
  auto clampAxis = [](float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
  };
  const Vector3 lo = roomData().MinBounds();
  const Vector3 hi = roomData().MaxBounds();
  // In the box from the example above, a camera at (0, 1.6, 0) looking along z asks for (0, 2.1,
  // 3) and gets (0, 2.1, 1.9).
  const Vector3 target{clampAxis(c.x + f.x * forwardDistance, lo.x, hi.x),
                       clampAxis(c.y + upOffset, lo.y, hi.y),
                       clampAxis(c.z + f.z * forwardDistance, lo.z, hi.z)};
  targetGizmo->setPosition(target);
  return target;
}

// Start and end are taken by value because the coroutine outlives the expressions that produced
// them.
engine::Sequence PhasedRoomMovement::InterpolateMovement(Vector3 start, Vector3 end, float duration,
                                                         EasingFunction easing) {
  float elapsed = 0;
  for (;;) {
    // Tested before the division, so a zero duration jumps straight to the end, and the last step
    // lands exactly on it.
    if (elapsed >= duration) {
      transform().setPosition(end);
      co_return;
    }
    const float t = engine::mathf::clamp(easing(elapsed / duration), 0.0f, 1.0f);
    transform().setPosition(start + (end - start) * t);
    elapsed += world().time().deltaTime();
    co_await engine::nextFrame();
  }
}

engine::Sequence PhasedRoomMovement::FullMovementRoutine() {
  co_await engine::waitSeconds(60);
  currentPhase = FlyPhase::StartFly;
  world().logger().info("Фаза: Вход в комнату (StartFly)");
  play(Arrive);
  co_await InterpolateMovement(transform().position(), roomData().Center(), 20, EaseOut);
  // The patrol becomes the movement sequence, so a request stops it.
  movementSequence = startSequence(PatrolSmoothRoutine());
}

engine::Sequence PhasedRoomMovement::PatrolSmoothRoutine() {
  currentPhase = FlyPhase::PatrolSmooth;
  setKinematic(false);
  world().logger().info("Фаза: Патрулирование (бесконечно)");
  // Keeps the sequence alive without moving anything; update does the patrolling while the phase
  // is PatrolSmooth.
  for (;;) co_await engine::nextFrame();
}

engine::Sequence PhasedRoomMovement::FaceToRoutine() {
  currentPhase = FlyPhase::FaceTo;
  // In this phase update writes the position directly, so physics must not move the body as well.
  setKinematic(true);
  world().logger().info("Фаза: Выход на позицию перед камерой (FaceTo)");
  currentTarget = CalculateFaceToTarget();
  co_await engine::waitSeconds(10);
  if (PhasedRoomMovement* prm = statics().PRM.get()) prm->play(prm->Patrol);
  while (!goodbyeRequested) co_await engine::nextFrame();
}

engine::Sequence PhasedRoomMovement::EndFlyRoutine() {
  setKinematic(false);
  co_await engine::waitSeconds(10);
  setKinematic(true);
  // From here on neither request is accepted, since both check for earlier phases.
  currentPhase = FlyPhase::PatrolSmoothEnd;
  co_await engine::waitSeconds(30);
  // Stops update from steering, leaving the position to the two interpolations below.
  currentPhase = FlyPhase::EndFly;
  world().logger().info("Фаза: Уход из комнаты (EndFly)");
  play(Departure);
  co_await InterpolateMovement(transform().position(), roomData().Center(), 2, EaseOut);
  const Vector3 c = roomData().Center();
  // Rises from the room centre to the height it arrived from, starting slowly.
  co_await InterpolateMovement(transform().position(), {c.x, outerHeight, c.z}, 20, EaseIn);
  world().logger().info("Цикл завершен.");
}

void PhasedRoomMovement::setKinematic(bool kinematic) {
  if (auto* body = getComponent<engine::Rigidbody>()) body->setIsKinematic(kinematic);
}

void PhasedRoomMovement::play(const engine::Ref<engine::AudioClip>& clip) {
  if (auto* source = getComponent<engine::AudioSource>()) {
    source->setClip(clip);
    source->play();
  }
}
