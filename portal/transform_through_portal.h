// The one mapping from the space in front of a portal to the space in front of its partner:
// into the entry surface's local space, half a turn about its up axis, out of the partner
// surface. Every user (portal cameras, teleport, proxies, clones, rays) goes through these rules.
#pragma once

#include "engine/core/transform.h"

namespace Quendal::Luminarch::TransformThroughPortal {

// Rule 1: S⁻¹, half turn, D — offsets from the surface scale by D's over S's scale, per axis.
engine::Vector3 point(const engine::Transform& entry, const engine::Transform& partner,
                      const engine::Vector3& p);
// Rule 2.
engine::Quaternion rotation(const engine::Transform& entry, const engine::Transform& partner,
                            const engine::Quaternion& r);
// Rule 3: directions and velocities are only rotated.
engine::Vector3 direction(const engine::Transform& entry, const engine::Transform& partner,
                          const engine::Vector3& v);
// Rule 4: the scale ratio, partner's lossy x scale over the entry's.
float scaleRatio(const engine::Transform& entry, const engine::Transform& partner);

}  // namespace Quendal::Luminarch::TransformThroughPortal
