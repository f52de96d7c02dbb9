// The visiting creature: waits high above the ceiling centre, descends into the room, patrols it
// under forces toward random points, comes before the user when asked and leaves when told.
// Also holds the room bounds it flies in, which the room loader sets from the chosen ceiling.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/sequence.h"
#include "engine/math/vector.h"

namespace engine {
class AudioClip;
class Logger;
class Rigidbody;
class AudioSource;
}  // namespace engine

class PhasedRoomMovement : public engine::Component {
 public:
  enum class FlyPhase : std::int32_t {
    Initial = 0,
    StartFly = 1,
    PatrolSmooth = 2,
    FaceTo = 3,
    PatrolSmoothEnd = 4,
    EndFly = 5,
  };

  using EasingFunction = float (*)(float t);

  // The box the creature flies in; only SetRoomBounds writes it, and it lives for the process.
  class RoomData {
   public:
    static engine::Vector3 MinBounds() { return minBounds_; }
    static engine::Vector3 MaxBounds() { return maxBounds_; }
    static bool IsInitialized() { return isInitialized_; }
    static engine::Vector3 Center() { return center_; }

    // From the chosen ceiling plane: its width along world x and its height along world z, each
    // inset, from 2 m to 0.5 m below the ceiling; the plane's rotation is ignored.
    static void SetRoomBounds(engine::Logger& log, const engine::Transform* roomBoundsTransform);

   private:
    static engine::Vector3 minBounds_;
    static engine::Vector3 maxBounds_;
    static bool isInitialized_;
    static engine::Vector3 center_;
  };

  engine::Ref<engine::AudioClip> Arrive;
  engine::Ref<engine::AudioClip> Patrol;
  engine::Ref<engine::AudioClip> Departure;
  float outerHeight = 100;
  float patrolSmoothSpeed = 0.5f;
  float randomTargetChangeInterval = 5;
  float forwardDistance = 3;
  float upOffset = 0.5f;
  FlyPhase currentPhase = FlyPhase::Initial;
  engine::Vector3 currentTarget;

  // The instance that receives the requests; each new creature overwrites it.
  static engine::Ref<PhasedRoomMovement> PRM;

  engine::Ref<engine::Transform> targetGizmo;

  // Declared by the creature, used by nothing.
  engine::Ref<engine::Transform> roomBounds;
  float faceToDuration = 5;
  engine::Vector3 TargetForTarget;
  float TargetToTargetShift = 0.25f;
  float RandomPointShift = 0.5f;

  // Come before the user: honoured only while patrolling.
  static void ChakraPiss();
  // Leave: honoured only while patrolling or facing the user.
  static void Goodbye();

  static float EaseOut(float t);
  static float EaseIn(float t);

  bool faceToPending() const { return faceToRequested; }
  bool goodbyePending() const { return goodbyeRequested; }

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  engine::Vector3 GetRandomPointInBounds();
  engine::Vector3 CalculateFaceToTarget();
  engine::Sequence InterpolateMovement(engine::Vector3 start, engine::Vector3 end, float duration,
                                       EasingFunction easing);
  engine::Sequence FullMovementRoutine();
  engine::Sequence PatrolSmoothRoutine();
  engine::Sequence FaceToRoutine();
  engine::Sequence EndFlyRoutine();

  void startMovement(engine::Sequence sequence);
  void patrolStep(float dt);
  void setKinematic(bool kinematic);
  void play(const engine::Ref<engine::AudioClip>& clip);

  float randomTargetChangeTimer = 0;
  engine::SequenceHandle movementSequence;
  bool faceToRequested = false;
  bool goodbyeRequested = false;
};
