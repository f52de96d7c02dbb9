/*
 * Each frame, passes the current head and hand positions and the public tuning fields to the
 * shared steering function, then keeps its SP and ang results.
 */
#include "exercises/fly.h"

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "exercises/arm_steering.h"

void fly::update() {
  if (!ready) return;
  exercises::SteeringInput in;
  in.head = head->position();
  in.left = left->position();
  in.right = right->position();
  in.divisor = brake;
  in.coeffTorque = coeffTorque;
  in.maxSpeed = MaxSpeed;
  const exercises::SteeringOutput out =
      exercises::steer(*getComponent<engine::Rigidbody>(), in, world().logger());
  SP = out.SP;
  ang = out.ang;
}
