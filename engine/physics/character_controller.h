// A walking capsule that moves only when told to: move() sweeps it through the scene, sliding
// along walls, climbing steps up to stepOffset and treating slopes steeper than slopeLimit as
// walls. It is not moved by gravity (callers add it to the motion). Other bodies collide with it
// and it sets off triggers like a kinematic body.
#pragma once

#include <cstdint>

#include "engine/physics/collider.h"

namespace engine {

enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool hasFlag(CollisionFlags set, CollisionFlags flag) {
  return (set & flag) == flag && flag != CollisionFlags::None;
}

class CharacterController : public Collider {
 public:
  CharacterController() = default;
  CharacterController(const CharacterController&) = default;

  float radius() const { return radius_; }
  void setRadius(float radius);
  float height() const { return height_; }  // caps included
  void setHeight(float height);
  const Vector3& center() const { return center_; }
  void setCenter(const Vector3& center);
  float slopeLimit() const { return slopeLimit_; }  // degrees
  void setSlopeLimit(float degrees);
  float stepOffset() const { return stepOffset_; }
  void setStepOffset(float offset);
  float skinWidth() const { return skinWidth_; }
  void setSkinWidth(float width);

  // Moves by motion (world units), stopping at and sliding along what is in the way.
  CollisionFlags move(const Vector3& motion);
  CollisionFlags collisionFlags() const { return flags_; }
  // True when the last move touched ground below.
  bool isGrounded() const { return hasFlag(flags_, CollisionFlags::Below); }
  // Distance actually covered by the last move, per second of frame time.
  const Vector3& velocity() const { return velocity_; }

  ColliderShape shapeDescription() const override;

 protected:
  bool isController() const override { return true; }

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Vector3 center_;
  float slopeLimit_ = 45.0f;
  float stepOffset_ = 0.3f;
  float skinWidth_ = 0.08f;
  CollisionFlags flags_ = CollisionFlags::None;
  Vector3 velocity_;
};

}  // namespace engine
