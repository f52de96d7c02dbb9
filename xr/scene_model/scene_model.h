// The headset's room scene model: the rooms the user set up, each a container of anchors (walls,
// floor, ceiling, furniture, a global mesh) with their poses, labels, bounds and meshes. A world
// service; its requests answer through tasks completed in the next frame's input step, as the
// device's runtime does. The rooms come from a room file (the default room unless told else).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/task.h"
#include "engine/core/world.h"
#include "xr/scene_model/anchor.h"
#include "xr/scene_model/room_set.h"

namespace xr {

namespace detail {
struct SceneStore;
}

class SceneModel final : public engine::System {
 public:
  explicit SceneModel(engine::World& world);
  ~SceneModel() override;
  SceneModel(const SceneModel&) = delete;
  SceneModel& operator=(const SceneModel&) = delete;

  void sampleInput() override;

  // Whether the user granted the scene (spatial data) permission; granted unless set otherwise.
  // Without it every request completes with false.
  bool hasScenePermission() const;
  void setScenePermission(bool granted);

  // Replaces `out` with the rooms (anchors with the room-layout component) when the task
  // completes; `out` must live until then. With nothing loaded yet, loads the default room.
  engine::Task<bool> fetchRooms(std::vector<Anchor>& out);
  // Asks the user to set up the room: true when the set-up succeeded.
  engine::Task<bool> requestSceneCapture();
  // What the simulated user does on the next captures: succeed or not, and, on success, which
  // rooms exist afterwards (none given: the rooms stay as they are).
  void setSceneCaptureOutcome(bool succeeds, std::optional<RoomSet> roomsAfter = std::nullopt);

  // Loading replaces every room; anchors handed out before go stale. On failure nothing changes.
  bool loadRoomFile(const std::filesystem::path& path, std::string& error);
  bool loadRoomText(std::string_view text, std::string& error);
  // The data root's rooms/default_room.json; fails when the world's platform has no data root.
  bool loadDefaultRoom(std::string& error);
  void setRooms(const RoomSet& rooms);
  // No rooms at all, as before the user's first set-up.
  void clearRooms();

 private:
  std::shared_ptr<detail::SceneStore> store_;
};

}  // namespace xr
