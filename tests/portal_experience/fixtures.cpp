/*
 * Builds the worlds, inputs and texts that the portal experience tests run on. Scene makers return
 * references to objects owned by the world they are given, so these are valid only while that
 * world and the object live. Headset input comes from a loader that feeds nothing, which leaves
 * the hand states set by a test untouched. Room descriptions are put together as JSON text in two
 * layers: one function writes the members of an anchor, another wraps such members into a room and
 * adds the uuids.
 */
#include "tests/portal_experience/fixtures.h"

#include <cmath>
#include <cstdio>

#include "engine/math/format.h"
#include "engine/physics/box_collider.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "portal_experience/tarsel_laser.h"
#include "xr/runtime.h"

namespace portal_experience_test {

using engine::SceneObject;
using engine::Vector3;

::testing::AssertionResult near(const Vector3& actual, const Vector3& expected, float tol) {
  // Inclusive per-axis limits, not a distance: with a tolerance of 0.1, being off by 0.1 on all
  // three axes still passes.
  if (std::abs(actual.x - expected.x) <= tol && std::abs(actual.y - expected.y) <= tol &&
      std::abs(actual.z - expected.z) <= tol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
         << expected.x << ", " << expected.y << ", " << expected.z << ") within " << tol;
}

// The order matters: the loader must be registered before it can be initialized, and initialized
// before its subsystems start. The general settings must be present, as they are used unchecked.
void runHeadset(engine::World& world, StubLoader& loader) {
  xr::LoaderManager& manager = world.service<xr::Runtime>().generalSettings()->manager();
  manager.addLoader(loader);
  manager.initializeLoaderSync();
  manager.startSubsystems();
}

// Only the index finger is filled in, with flag and strength kept in agreement (true with 1, false
// with 0); the other fingers keep their defaults.
xr::HandState handState(const Vector3& position, bool pinching) {
  xr::HandState s;
  s.tracked = true;
  s.pose.position = position;
  s.pinching[static_cast<std::size_t>(xr::HandFinger::Index)] = pinching;
  s.pinchStrength[static_cast<std::size_t>(xr::HandFinger::Index)] = pinching ? 1.0f : 0.0f;
  return s;
}

// For t = 1 and 72 frames a second the loop ends once the time passes about 0.993, so a sum of
// 0.99999 after 72 steps does not cause a 73rd. A time already reached steps nothing.
void runUntil(engine::World& world, double t, float dt) {
  // Half a frame of slack keeps float frame sums from stepping one frame too many.
  while (world.time().timeAsDouble() < t - dt * 0.5) world.step(dt);
}

void runFrames(engine::World& world, int frames, float dt) {
  for (int i = 0; i < frames; ++i) world.step(dt);
}

std::string uuid(int n) {
  // A uuid text is 36 characters and its terminator makes 37, so 40 is enough. The number is
  // written in hexadecimal: 100 ends in 64.
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012x", n);
  return text;
}

// Anchor uuids count up from firstAnchorId in list order, so a test can work out the uuid of the
// anchor at index i as uuid(firstAnchorId + i). The room id must lie outside that run to stay
// unique.
std::string roomText(int roomId, const std::vector<std::string>& anchorMembers, int firstAnchorId) {
  std::string text = R"({"rooms": [{"uuid": ")" + uuid(roomId) + R"(", "anchors": [)";
  for (std::size_t i = 0; i < anchorMembers.size(); ++i) {
    if (i > 0) text += ", ";
    text += R"({"uuid": ")" + uuid(firstAnchorId + static_cast<int>(i)) + "\"";
    // An empty entry gives an anchor with nothing but its uuid; the check avoids a dangling comma,
    // which would be invalid JSON.
    if (!anchorMembers[i].empty()) text += ", " + anchorMembers[i];
    text += "}";
  }
  return text + "]}]}";
}

std::string ceilingMembers(const Vector3& position, float x, float y, float width, float height,
                           const std::string& labels) {
  using engine::toString;
  // The labels go in as raw JSON, so the caller passes a whole array with its brackets and quotes.
  // The rotation is fixed at 90 degrees about x.
  return R"("labels": )" + labels + R"(, "pose": {"position": [)" + toString(position.x) + ", " +
         toString(position.y) + ", " + toString(position.z) +
         R"(], "rotation": [90, 0, 0]}, "plane": {"x": )" + toString(x) + R"(, "y": )" +
         toString(y) + R"(, "width": )" + toString(width) + R"(, "height": )" + toString(height) +
         "}";
}

// Every call makes a new asset, even for the same shader, so changing one result leaves the others
// alone.
engine::Material& material(engine::World& world, const std::string& shader) {
  engine::Material& m =
      world.createAsset<engine::Material>(world.service<engine::Shaders>().find(shader));
  m.setName(shader);
  return m;
}

SceneObject& makeTarget(engine::World& world, const std::string& name, const Vector3& position,
                        const Vector3& size, int layer, const std::string& tag) {
  SceneObject& grandparent = world.createObject(name + " room");
  SceneObject& parent = world.createObject(name + " anchor", &grandparent.transform());
  SceneObject& target = world.createObject(name, &parent.transform());
  // Position, layer and tag are set on the innermost object only; the two objects above it just
  // provide the names, such as "Plane room" and "Plane anchor".
  target.transform().setPosition(position);
  target.setLayer(layer);
  target.setTag(tag);
  target.addComponent<engine::BoxCollider>().setSize(size);
  return target;
}

SceneObject& makeLaserTemplate(engine::World& world, float maxLength) {
  SceneObject& laser = world.createTemplate("Laser");
  auto& line = laser.addComponent<engine::LineRenderer>();
  line.setPositionCount(2);
  line.setSharedMaterial(material(world, "Mindful/Laser"));
  line.setEnabled(false);
  laser.addComponent<engine::ParticleSystem>();
  // The hit effect is a child of the template, so it belongs to the laser and each copy can have
  // its own.
  SceneObject& hit = world.createObject("HitEffect", &laser.transform());
  hit.addComponent<engine::ParticleSystem>();
  auto& beam = laser.addComponent<Tarsel_Laser>();
  beam.MaxLength = maxLength;
  beam.HitEffect = hit;
  return laser;
}

}  // namespace portal_experience_test
