// The head-driven avatar body: the body hangs at a fixed offset below a head constraint, turns
// gradually toward where that constraint faces (flattened onto the ground) and copies the tracked
// head and hands onto the avatar's rig targets, all in the physics step.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

// One tracked source (head or hand) and the rig target that follows it.
struct VRMap {
  engine::Ref<engine::Transform> VRTarget;
  engine::Ref<engine::Transform> rigTarget;
  engine::Vector3 positionOffset;  // in VRTarget's local space
  engine::Vector3 rotationOffset;  // Euler degrees, after VRTarget's rotation

  // Puts rigTarget at VRTarget's image of the offsets; does nothing while either is missing.
  void Map() const;
};

class HeadBodyRig : public engine::Component {
 public:
  enum class ForwardAxis : std::int32_t { blue = 0, green = 1, red = 2 };

  VRMap head;
  VRMap rightHand;
  VRMap leftHand;
  engine::Ref<engine::Transform> headConstraint;
  float turnFactor = 1;  // per second
  ForwardAxis forwardAxis = ForwardAxis::blue;

  // Body position minus the constraint's, as taken on the first frame.
  const engine::Vector3& bodyOffset() const { return offset; }

 protected:
  void start() override;
  void fixedUpdate() override;

 private:
  engine::Vector3 offset;
};
