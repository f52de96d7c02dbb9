// The room loader's way through the scene model, recorded: permission, rooms, each room's
// children, and what it reads of each anchor; and a fixture on the build's default room.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/task.h"
#include "engine/core/world.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/test_platform.h"
#include "xr/scene_model/anchor.h"
#include "xr/scene_model/scene_model.h"

namespace xr::test {

using engine::Bounds;
using engine::Quaternion;
using engine::Rect;
using engine::Vector3;
using test_support::kFrame;

// Everything a room loader reads about one anchor, in world space.
struct SeenAnchor {
  std::string uuid;
  std::vector<std::string> labels;
  bool hasLabels = false;
  bool located = false;
  ScenePose pose;  // in tracking space
  std::optional<Vector3> position;
  std::optional<Quaternion> rotation;
  std::optional<Rect> plane;
  std::optional<Bounds> volume;
  std::vector<Vector3> vertices;
  std::vector<int> indices;

  Vector3 toWorld(Vector3 local) const { return *position + *rotation * local; }
  Vector3 normal() const { return *rotation * Vector3::forward(); }
};

struct SeenRoom {
  std::string uuid;
  bool childrenFetched = false;
  std::vector<SeenAnchor> anchors;
};

struct Survey {
  bool done = false;
  bool permitted = false;
  bool fetchedRooms = false;
  std::vector<SeenRoom> rooms;
  std::vector<std::int64_t> resumedOnFrame;  // after each awaited request
};

// Reads one child the way the room loader does; `survey` records the frame of every resume.
inline engine::Task<SeenAnchor> readAnchor(const Anchor& anchor,
                                           const engine::Transform* trackingSpace,
                                           engine::World& world, Survey& survey) {
  SeenAnchor seen;
  seen.uuid = anchor.uuidString();
  AnchorLocatable locatable;
  if (anchor.tryGetLocatable(locatable)) {
    const bool enabled = co_await locatable.setEnabled(true);
    survey.resumedOnFrame.push_back(world.time().frameCount());
    if (enabled && locatable.tryGetSceneAnchorPose(seen.pose)) {
      seen.located = true;
      seen.position = seen.pose.computeWorldPosition(trackingSpace);
      seen.rotation = seen.pose.computeWorldRotation(trackingSpace);
    }
  }
  AnchorSemanticLabels labels;
  seen.hasLabels = anchor.tryGetSemanticLabels(labels);
  if (seen.hasLabels) labels.getClassifications(seen.labels);
  AnchorBounds2D plane;
  if (anchor.tryGetBounds2D(plane) && plane.isEnabled()) seen.plane = plane.boundingBox();
  AnchorBounds3D volume;
  if (anchor.tryGetBounds3D(volume) && volume.isEnabled()) seen.volume = volume.boundingBox();
  AnchorTriangleMesh mesh;
  int vertexCount = 0, triangleCount = 0;
  if (anchor.tryGetTriangleMesh(mesh) && mesh.tryGetCounts(vertexCount, triangleCount)) {
    seen.vertices.resize(static_cast<std::size_t>(vertexCount));
    seen.indices.resize(static_cast<std::size_t>(triangleCount) * 3);
    EXPECT_TRUE(mesh.tryGetMesh(seen.vertices, seen.indices));
  }
  co_return seen;
}

// The room loader's flow: permission, rooms, each room's children, locate and read each child.
class RoomSurveyor : public engine::Component {
 public:
  Survey survey;
  const engine::Transform* trackingSpace = nullptr;

  engine::Task<void> run() {
    SceneModel& scene = world().service<SceneModel>();
    survey.permitted = scene.hasScenePermission();
    if (survey.permitted) {
      std::vector<Anchor> rooms;
      survey.fetchedRooms = co_await scene.fetchRooms(rooms);
      survey.resumedOnFrame.push_back(world().time().frameCount());
      for (const Anchor& room : rooms) {
        SeenRoom seenRoom;
        seenRoom.uuid = room.uuidString();
        AnchorContainer container;
        if (room.tryGetAnchorContainer(container)) {
          std::vector<Anchor> children;
          seenRoom.childrenFetched = co_await container.fetchChildren(children);
          survey.resumedOnFrame.push_back(world().time().frameCount());
          for (const Anchor& child : children) {
            seenRoom.anchors.push_back(co_await readAnchor(child, trackingSpace, world(), survey));
          }
        }
        survey.rooms.push_back(std::move(seenRoom));
      }
    }
    survey.done = true;
  }
};

class SceneModelTest : public testing::Test {
 protected:
  engine::World world{test_support::testPlatform()};
  SceneModel& scene = world.service<SceneModel>();

  // Runs the loader flow to its end (a frame per request at most).
  Survey survey(const engine::Transform* trackingSpace = nullptr) {
    auto& surveyor = world.createObject("surveyor").addComponent<RoomSurveyor>();
    surveyor.trackingSpace = trackingSpace;
    (void)surveyor.run();
    EXPECT_TRUE(test_support::stepUntil(
        world, [&] { return surveyor.survey.done; }, 100));
    return surveyor.survey;
  }
  void load(std::string_view text) {
    std::string error;
    ASSERT_TRUE(scene.loadRoomText(text, error)) << error;
  }
  // The first room's anchors, each request given its frame to complete.
  std::vector<Anchor> firstRoomChildren() {
    std::vector<Anchor> rooms, children;
    (void)scene.fetchRooms(rooms);
    world.step(kFrame);
    AnchorContainer container;
    EXPECT_TRUE(!rooms.empty() && rooms[0].tryGetAnchorContainer(container));
    (void)container.fetchChildren(children);
    world.step(kFrame);
    return children;
  }
};

inline const SeenAnchor* findLabel(const SeenRoom& room, std::string_view label, int nth = 0) {
  for (const SeenAnchor& a : room.anchors) {
    if (!a.labels.empty() && a.labels[0] == label && nth-- == 0) return &a;
  }
  return nullptr;
}

}  // namespace xr::test
