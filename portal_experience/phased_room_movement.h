// The visiting creature: waits high above the ceiling centre, descends into the room, patrols it
// under forces toward random points, comes before the user when asked and leaves when told.
// Also holds the room bounds it flies in, which the room loader sets from the chosen ceiling.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/sequence.h"
#include "engine/core/world.h"
#include "engine/math/vector.h"

namespace engine {
class AudioClip;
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

  // The box the creature flies in, one per world; only SetRoomBounds writes it, and it outlives
  // scene loads as the world does.
  class RoomData {
   public:
    explicit RoomData(engine::World& world) : log_(world.logger()) {}

    static RoomData& statics(engine::World& world) { return world.service<RoomData>(); }

    engine::Vector3 MinBounds() const { return minBounds_; }
    engine::Vector3 MaxBounds() const { return maxBounds_; }
    bool IsInitialized() const { return isInitialized_; }
    engine::Vector3 Center() const { return center_; }

    // From the chosen ceiling plane: its width along world x and its height along world z, each
    // inset, from 2 m to 0.5 m below the ceiling; the plane's rotation is ignored.
    void SetRoomBounds(const engine::Transform* roomBoundsTransform);

   private:
    engine::Logger& log_;
    engine::Vector3 minBounds_;
    engine::Vector3 maxBounds_;
    bool isInitialized_ = false;
    engine::Vector3 center_;
  };

  // What every creature of a world shares; it outlives scene loads as the world does.
  struct Statics {
    explicit Statics(engine::World& /*world*/) {}

    // The instance that receives the requests; each new creature overwrites it.
    engine::Ref<PhasedRoomMovement> PRM;
  };

  static Statics& statics(engine::World& world) { return world.service<Statics>(); }
  Statics& statics() const { return statics(world()); }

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

  engine::Ref<engine::Transform> targetGizmo;

  // Declared by the creature, used by nothing.
  engine::Ref<engine::Transform> roomBounds;
  float faceToDuration = 5;
  engine::Vector3 TargetForTarget;
  float TargetToTargetShift = 0.25f;
  float RandomPointShift = 0.5f;

  // Requests to the world's `PRM`. Come before the user: honoured only while patrolling.
  static void ChakraPiss(engine::World& world);
  // Leave: honoured only while patrolling or facing the user.
  static void Goodbye(engine::World& world);

  static float EaseOut(float t);
  static float EaseIn(float t);

  bool faceToPending() const { return faceToRequested; }
  bool goodbyePending() const { return goodbyeRequested; }

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  const RoomData& roomData() const { return RoomData::statics(world()); }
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
