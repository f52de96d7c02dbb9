// A simulated body: the colliders on its object and below it form its shape. Dynamic bodies
// move under gravity, forces and contacts and write their pose to the transform; kinematic ones
// follow the transform and push dynamic bodies out of the way.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

namespace detail {
struct BodyRecord;
class PhysicsWorld;
}  // namespace detail

// Force: continuous and mass-dependent; Acceleration: continuous, ignores mass; Impulse: instant
// and mass-dependent; VelocityChange: instant, ignores mass. All act in the next physics step.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  // Settings only: the copy makes its own body when it is enabled.
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void setMass(float mass);  // clamped to a small positive minimum
  // Linear damping per second: velocity *= 1 / (1 + dt * drag) each step.
  float drag() const { return drag_; }
  void setDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use);
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool kinematic);

  Vector3 velocity() const;
  void setVelocity(const Vector3& velocity);
  // Radians per second about each world axis.
  Vector3 angularVelocity() const;
  void setAngularVelocity(const Vector3& velocity);

  void addForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void addTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  // Resting bodies stop being simulated until something touches or pushes them.
  bool isSleeping() const;
  void wakeUp();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class detail::PhysicsWorld;

  void settingsChanged();
  void clearPending();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;

  // Kept here while the body is not in the physics world.
  Vector3 velocity_;
  Vector3 angularVelocity_;

  // Gathered until the next physics step, then applied and cleared.
  Vector3 force_, acceleration_, impulse_, velocityChange_;
  Vector3 torque_, angularAcceleration_, angularImpulse_, angularVelocityChange_;
  bool hasPending_ = false;

  detail::BodyRecord* record_ = nullptr;
};

}  // namespace engine
