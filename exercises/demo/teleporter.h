// The desktop demo's teleporter: a trigger volume that hands whatever crosses its back plane (its
// local z below 0) to its partner, placed and turned as it stood to this one but turned half
// about the up axis, so it comes out of the partner's front. Objects inside a teleporter are put
// on layer 9 (the scene lets that layer pass through portal walls) and back on layer 8 when they
// leave.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

class Teleporter : public engine::Component {
 public:
  static constexpr int kInsideLayer = 9;
  static constexpr int kOutsideLayer = 8;

  engine::Ref<Teleporter> Other;

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};
