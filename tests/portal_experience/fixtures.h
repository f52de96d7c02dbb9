// Shared pieces of the portal experience tests: a headset back end that only runs (so the hand
// states a test sets are what the hands report), frame stepping, room description text and small
// scene makers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/vector.h"
#include "xr/hand_tracking.h"
#include "xr/loader_manager.h"

namespace engine {
class Material;
class SceneObject;
class Transform;
}  // namespace engine

namespace portal_experience_test {

inline constexpr float kFrame = 1.0f / 72.0f;

// A headset back end that starts and stops and feeds nothing. It must outlive the world.
class StubLoader : public xr::Loader {
 public:
  explicit StubLoader(bool display = false) : display_(display) {}

  std::string_view name() const override { return "Stub"; }
  bool initialize() override {
    ++initializes;
    return true;
  }
  bool start() override {
    ++starts;
    return true;
  }
  void stop() override { ++stops; }
  void deinitialize() override { ++deinitializes; }
  bool hasDisplay() const override { return display_; }
  void recenter() override {}

  int initializes = 0;
  int starts = 0;
  int stops = 0;
  int deinitializes = 0;

 private:
  bool display_;
};

// Component-wise comparison with a message naming both vectors.
::testing::AssertionResult near(const engine::Vector3& actual, const engine::Vector3& expected,
                                float tol = 1e-4f);

// Makes `loader` the world's running headset.
void runHeadset(engine::World& world, StubLoader& loader);

// A tracked hand at `position` (tracking space), pinching with the index finger or not.
xr::HandState handState(const engine::Vector3& position, bool pinching);

// Steps frames of `dt` until the world's game time reaches `t` seconds.
void runUntil(engine::World& world, double t, float dt = kFrame);
void runFrames(engine::World& world, int frames, float dt = kFrame);

// "00000000-0000-0000-0000-0000000000nn" for n in 1..255.
std::string uuid(int n);
// One room of uuid `roomId` holding the given anchor objects (JSON members without the uuid).
std::string roomText(int roomId, const std::vector<std::string>& anchorMembers,
                     int firstAnchorId = 100);
// A ceiling anchor at `position` with the plane rectangle (x, y, width, height).
std::string ceilingMembers(const engine::Vector3& position, float x, float y, float width,
                           float height, const std::string& labels = R"(["Ceiling"])");

// A material of a built-in shader.
engine::Material& material(engine::World& world, const std::string& shader);

// A box collider on the given layer, `size` across, under a parent and a grandparent (the beam's
// log line names both).
engine::SceneObject& makeTarget(engine::World& world, const std::string& name,
                                const engine::Vector3& position, const engine::Vector3& size,
                                int layer, const std::string& tag = "Untagged");

// A laser template: a two-point line (starting disabled), a particle system on the beam, a hit
// effect child with its own particles, and the beam component casting `maxLength` metres.
engine::SceneObject& makeLaserTemplate(engine::World& world, float maxLength);

}  // namespace portal_experience_test
