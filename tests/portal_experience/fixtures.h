// Shared pieces of the portal experience tests: hand states, room description text and small scene
// makers; and what they take from support (the stub headset, the frame rate, the vector check)
// and from the portal tests (materials named after their shader).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/vector.h"
#include "tests/portal/portal_test_support.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/headset.h"
#include "tests/support/math_matchers.h"
#include "xr/hand_tracking.h"

namespace engine {
class Material;
class SceneObject;
class Transform;
}  // namespace engine

namespace portal_experience_test {

using Quendal::Luminarch::test::material;
using test_support::kFrame;
using test_support::nearEach;
using test_support::StubLoader;

// A tracked hand at `position` (tracking space), pinching with the index finger or not.
xr::HandState handState(const engine::Vector3& position, bool pinching);

// "00000000-0000-0000-0000-0000000000nn" for n in 1..255.
std::string uuid(int n);
// One room of uuid `roomId` holding the given anchor objects (JSON members without the uuid).
std::string roomText(int roomId, const std::vector<std::string>& anchorMembers,
                     int firstAnchorId = 100);
// A ceiling anchor at `position` with the plane rectangle (x, y, width, height).
std::string ceilingMembers(const engine::Vector3& position, float x, float y, float width,
                           float height, const std::string& labels = R"(["Ceiling"])");

// A box collider on the given layer, `size` across, under a parent and a grandparent (the beam's
// log line names both).
engine::SceneObject& makeTarget(engine::World& world, const std::string& name,
                                const engine::Vector3& position, const engine::Vector3& size,
                                int layer, const std::string& tag = "Untagged");

// A laser template: a two-point line (starting disabled), a particle system on the beam, a hit
// effect child with its own particles, and the beam component casting `maxLength` metres.
engine::SceneObject& makeLaserTemplate(engine::World& world, float maxLength);

}  // namespace portal_experience_test
