// A procedural foot on its IK target object: it rests where it last landed until the ground
// point under the body (at the foot's sideways spacing) is further than a step away, then arcs to
// a point a little beyond it. Only one foot of a pair steps at a time, so the feet alternate. The
// object's local x position on its first frame is the foot's spacing; put it under a parent that
// does not move with the body, since the foot sets its own world position each frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

class IKFootSolver : public engine::Component {
 public:
  bool isMovingForward = false;  // the last step went forward or backward, not sideways
  engine::LayerMask terrainLayer = 0;
  engine::Ref<engine::Transform> body;
  engine::Ref<IKFootSolver> otherFoot;
  float speed = 4;  // steps per second
  float stepDistance = 0.2f;
  float stepLength = 0.2f;
  float sideStepLength = 0.1f;
  float stepHeight = 0.3f;
  engine::Vector3 footOffset;
  engine::Vector3 footRotOffset;  // Euler degrees
  float footYPosOffset = 0.1f;
  float rayStartYOffset = 0;
  float rayLength = 1.5f;

  // Stepping: the step parameter has not reached 1.
  bool IsMoving() const { return lerp < 1; }
  // Where the current or last step lands (world).
  const engine::Vector3& stepTarget() const { return newPosition; }

 protected:
  void start() override;
  void update() override;

 private:
  float footSpacing = 0;
  engine::Vector3 oldPosition;
  engine::Vector3 currentPosition;
  engine::Vector3 newPosition;
  float lerp = 1;
};
