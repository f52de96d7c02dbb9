// Slides a decal back and forth: each frame it moves by m_speed × frame time, and whenever its
// world z is further than 2 from the origin the speed turns around.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

class OmniDecalMovement : public engine::Component {
 public:
  const engine::Vector3& speed() const { return m_speed; }

 protected:
  void awake() override;
  void update() override;

 private:
  engine::Ref<engine::Transform> m_transform;
  engine::Vector3 m_speed{0, 0, 1};
};
