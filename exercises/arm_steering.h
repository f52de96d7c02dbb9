// The steering step the two flights share: holding both hands away from a point just below the
// head pushes the rig toward them (the force growing with the fourth power of the reach), holding
// one arm farther out than the other turns it about the vertical, and relaxed arms let it coast
// to a stop. Linear and turning speed are capped.
#pragma once

#include "engine/math/vector.h"

namespace engine {
class Logger;
class Rigidbody;
}  // namespace engine

namespace exercises {

struct SteeringInput {
  engine::Vector3 head, left, right;  // world positions, metres
  float divisor = 1;                  // of the steering force
  float coeffTorque = 0.01f;
  float maxSpeed = 4;  // metres per second
};

struct SteeringOutput {
  engine::Vector3 SP;  // the steering vector, its vertical component clamped
  float ang = 0;       // left arm's reach minus the right's
};

// Reach below which the arms count as relaxed.
inline constexpr float kSteeringDeadZone = 0.3f;
// Arm-length difference below which the rig does not turn.
inline constexpr float kTurningDeadZone = 0.15f;
// Turning speed cap, radians per second.
inline constexpr float kMaxTurnRate = 0.2f;

// The steering vector (L − P) + (R − P) about the pivot P 0.33 m below the head, its y clamped
// to −100 … 100.
engine::Vector3 steeringVector(engine::Vector3 head, engine::Vector3 left, engine::Vector3 right);
// The force of a steering vector beyond the dead zone, before the divisor: SP × 4 × |SP|³ with
// its rise halved and its fall scaled by 0.6.
engine::Vector3 steeringForce(engine::Vector3 SP);

// One frame of steering applied to `body`; relaxed arms log the body's velocity.
SteeringOutput steer(engine::Rigidbody& body, const SteeringInput& in, engine::Logger& log);

}  // namespace exercises
