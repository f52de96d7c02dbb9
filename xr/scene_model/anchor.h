// Handles onto the anchors of the headset's room scene model (a room, a wall, a table) and onto
// their components. Handles are small values referring to data the SceneModel service owns; a
// handle whose data is gone (never set, rooms replaced, service destroyed) fails every query
// harmlessly and its tasks complete with false.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/task.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace xr {

using Uuid = std::array<std::uint8_t, 16>;

// 32 lower-case hex digits grouped 8-4-4-4-12 and joined by hyphens.
std::string toUuidString(const Uuid& uuid);
// Reads that same form; upper-case digits are accepted.
std::optional<Uuid> parseUuid(std::string_view text);

class Anchor;

namespace detail {

struct SceneStore;
struct AnchorRecord;

// Which anchor a handle means: the service's store, the scene generation it was made in and the
// anchor's slot. Loading other rooms bumps the generation, so older handles go stale.
struct AnchorKey {
  std::weak_ptr<SceneStore> store;
  std::uint32_t generation = 0;
  int index = -1;

  // Null when the handle is stale.
  AnchorRecord* record() const;
};

}  // namespace detail

// An anchor's pose in tracking space; either part may be unknown.
class ScenePose {
 public:
  ScenePose() = default;
  ScenePose(std::optional<engine::Vector3> position, std::optional<engine::Quaternion> rotation)
      : position_(position), rotation_(rotation) {}

  const std::optional<engine::Vector3>& trackingPosition() const { return position_; }
  const std::optional<engine::Quaternion>& trackingRotation() const { return rotation_; }

  // Through the tracking-space transform (the camera rig); without one, tracking space is world.
  std::optional<engine::Vector3> computeWorldPosition(const engine::Transform* trackingSpace) const;
  std::optional<engine::Quaternion> computeWorldRotation(
      const engine::Transform* trackingSpace) const;

 private:
  std::optional<engine::Vector3> position_;
  std::optional<engine::Quaternion> rotation_;
};

// The children of a room: its walls, floor, ceiling, furniture and global mesh.
class AnchorContainer {
 public:
  AnchorContainer() = default;
  explicit AnchorContainer(detail::AnchorKey key) : key_(std::move(key)) {}

  // Replaces `out` with the children when the task completes (a later frame); `out` must live
  // until then.
  engine::Task<bool> fetchChildren(std::vector<Anchor>& out) const;

 private:
  detail::AnchorKey key_;
};

// Tracking of the anchor's pose; the pose is only known while locating is enabled.
class AnchorLocatable {
 public:
  AnchorLocatable() = default;
  explicit AnchorLocatable(detail::AnchorKey key) : key_(std::move(key)) {}

  // Takes effect when the task completes (a later frame); there is no time-out.
  engine::Task<bool> setEnabled(bool enabled) const;
  bool isEnabled() const;
  // False until locating is enabled.
  bool tryGetSceneAnchorPose(ScenePose& out) const;

 private:
  detail::AnchorKey key_;
};

// What the user said the anchor is ("Floor", "WallFace", "Table", ...).
class AnchorSemanticLabels {
 public:
  AnchorSemanticLabels() = default;
  explicit AnchorSemanticLabels(detail::AnchorKey key) : key_(std::move(key)) {}

  // Replaces the contents of `out`.
  void getClassifications(std::vector<std::string>& out) const;

 private:
  detail::AnchorKey key_;
};

// A rectangle in the anchor's plane: the anchor's local x is right, y is up, +z is the normal.
class AnchorBounds2D {
 public:
  AnchorBounds2D() = default;
  explicit AnchorBounds2D(detail::AnchorKey key) : key_(std::move(key)) {}

  bool isEnabled() const;
  // Reported whether or not the component is enabled.
  engine::Rect boundingBox() const;

 private:
  detail::AnchorKey key_;
};

// A box (centre and extents) in the anchor's local frame.
class AnchorBounds3D {
 public:
  AnchorBounds3D() = default;
  explicit AnchorBounds3D(detail::AnchorKey key) : key_(std::move(key)) {}

  bool isEnabled() const;
  // Reported whether or not the component is enabled.
  engine::Bounds boundingBox() const;

 private:
  detail::AnchorKey key_;
};

// A triangle mesh in the anchor's local frame.
class AnchorTriangleMesh {
 public:
  AnchorTriangleMesh() = default;
  explicit AnchorTriangleMesh(detail::AnchorKey key) : key_(std::move(key)) {}

  bool isEnabled() const;
  // False while the component is disabled.
  bool tryGetCounts(int& vertexCount, int& triangleCount) const;
  // Fills the front of the spans (3 indices per triangle); false, and nothing written, while
  // disabled or when either span is too small.
  bool tryGetMesh(std::span<engine::Vector3> vertices, std::span<int> indices) const;

 private:
  detail::AnchorKey key_;
};

// One anchor of the scene model. Components it lacks simply fail their tryGet.
class Anchor {
 public:
  Anchor() = default;
  explicit Anchor(detail::AnchorKey key) : key_(std::move(key)) {}

  bool isValid() const { return key_.record() != nullptr; }
  // All zero for an invalid handle.
  Uuid uuid() const;
  std::string uuidString() const { return toUuidString(uuid()); }

  // Rooms carry the room-layout component and a container.
  bool hasRoomLayout() const;
  bool tryGetAnchorContainer(AnchorContainer& out) const;
  bool tryGetLocatable(AnchorLocatable& out) const;
  bool tryGetSemanticLabels(AnchorSemanticLabels& out) const;
  bool tryGetBounds2D(AnchorBounds2D& out) const;
  bool tryGetBounds3D(AnchorBounds3D& out) const;
  bool tryGetTriangleMesh(AnchorTriangleMesh& out) const;

 private:
  detail::AnchorKey key_;
};

}  // namespace xr
