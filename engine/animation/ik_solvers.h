// Analytic inverse kinematics on transforms: a two-bone limb (upper, lower, end) reaching for a
// point, and a neck and head turning toward a point.
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Transform;

// The shortest rotation from direction a to direction b, exact down to tiny angles (which
// Quaternion::fromToRotation rounds to none); identity when either is zero.
Quaternion shortestRotation(Vector3 a, Vector3 b);

// Turns `upper` and `lower` (world rotations; local positions and scales stay) so that `end`
// reaches `target`, or, out of reach, so that the straightened limb points at it. The middle
// joint bends in the plane the limb bends in now; when the limb is straight it bends toward
// `bendHint` (a world direction). The end keeps its local rotation.
void solveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end, Vector3 target,
                    Vector3 bendHint);

// The neck's share of a look-at turn; the head turns the rest.
inline constexpr float kLookAtNeckShare = 0.4f;
// How far, in degrees, a look-at turns the head away from where it faced.
inline constexpr float kLookAtMaxAngle = 90.0f;

// Turns the neck (if any) and head toward `target` by `weight` (0 … 1) of the way, at most
// kLookAtMaxAngle degrees from the head's facing. `headForward` is the head's facing axis in its
// own local space.
void solveLookAt(Transform* neck, Transform& head, Vector3 headForward, Vector3 target,
                 float weight);

}  // namespace engine
