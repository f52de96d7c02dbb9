// The rooms the simulated headset knows, as read from a JSON room description. A RoomSet only
// comes from a file or text that passed every check, so the scene model never holds a
// contradictory room.
//
// File format (all lengths in metres, tracking space: y up, left-handed, user near the origin):
//   { "rooms": [                                   required, may be empty
//       { "uuid": "8-4-4-4-12 hex",                required, unique in the file, not all zero
//         "name": "text",                          optional, for people reading the file
//         "anchors": [                             optional, may be empty
//           { "uuid": "...",                       required, unique
//             "name": "text",                      optional
//             "labels": ["Floor", ...],            optional; none: no semantic-label component
//             "locatable": false,                  optional, default true; false: no pose allowed
//             "pose": { "position": [x, y, z],     optional, each part optional: unknown parts
//                       "rotation": [x, y, z] },   Euler degrees (z, then x, then y)
//             "plane": { "x", "y", "width", "height", "enabled" },
//                       rectangle in the anchor's local x (right) / y (up); sizes > 0
//             "volume": { "center": [..], "extents": [..], "enabled" },   extents > 0
//             "mesh": { "vertices": [[x, y, z], ...], "indices": [i, ...], "enabled" }
//                       whole triangles, indices within the vertex list
//           } ] } ] }
// "enabled" is optional (default true). Unknown keys are errors, so typos do not pass silently.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/platform.h"
#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "xr/scene_model/anchor.h"

namespace xr {

struct PlaneDescription {
  engine::Rect rect;
  bool enabled = true;
};

struct VolumeDescription {
  engine::Bounds bounds;
  bool enabled = true;
};

struct MeshDescription {
  std::vector<engine::Vector3> vertices;
  std::vector<int> indices;  // 3 per triangle
  bool enabled = true;
};

struct AnchorDescription {
  Uuid uuid{};
  std::string name;
  std::vector<std::string> labels;
  bool locatable = true;
  std::optional<engine::Vector3> position;
  std::optional<engine::Quaternion> rotation;
  std::optional<PlaneDescription> plane;
  std::optional<VolumeDescription> volume;
  std::optional<MeshDescription> mesh;
};

struct RoomDescription {
  Uuid uuid{};
  std::string name;
  std::vector<AnchorDescription> anchors;
};

class RoomSet {
 public:
  RoomSet() = default;  // no rooms

  // On failure `error` names the place, e.g. "rooms[0].anchors[2].plane.width: must be a
  // positive number".
  static std::optional<RoomSet> parse(std::string_view text, std::string& error);
  // Errors are prefixed with the path.
  static std::optional<RoomSet> load(const std::filesystem::path& path, std::string& error);
  // rooms/default_room.json under the platform's data root; empty when it has none.
  static std::filesystem::path defaultRoomPath(const engine::Platform& platform);
  // Fails, saying so, when the platform has no data root.
  static std::optional<RoomSet> loadDefault(const engine::Platform& platform, std::string& error);

  const std::vector<RoomDescription>& rooms() const { return rooms_; }

 private:
  std::vector<RoomDescription> rooms_;
};

}  // namespace xr
