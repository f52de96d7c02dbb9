// A ray followed through portals and drawn with line segments: cast from a transform along its
// forward axis, carried through every portal pair it meets (up to a number of passes), one line
// per segment; a portal it hits can take a colour.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {
class LineRenderer;
}

namespace Quendal::Luminarch {

class RayCastingExample : public engine::Component {
 public:
  engine::Ref<engine::Transform> ForwardGO;
  engine::LayerMask layerMask = engine::kDefaultRaycastLayers;
  float maxDistance = 10;
  // A line renderer in the scene: the first segment's, and the template of the others.
  engine::Ref<engine::LineRenderer> LineRendererPrefab;
  std::vector<engine::Ref<engine::LineRenderer>> LineRenderInstances;
  int maxRecursions = 10;
  bool ChangeColorOfPortalOnHit = false;
  engine::Color ColorToChangePortalTo{1, 1, 1, 1};

  void RayCast(const engine::Vector3& start, const engine::Vector3& direction, int iteration);
  void DrawLineRenderer(const engine::Vector3& start, const engine::Vector3& end, int n);

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;
};

}  // namespace Quendal::Luminarch
