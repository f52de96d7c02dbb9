// The scene model's state behind its handles: the loaded anchors, the user's answers
// (permission, room set-up) and the requests waiting for the next frame. Internal to the
// SceneModel service; handles reach it through a weak reference.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/task.h"
#include "engine/core/world.h"
#include "xr/scene_model/anchor.h"
#include "xr/scene_model/room_set.h"

namespace xr::detail {

struct AnchorRecord {
  Uuid uuid{};
  bool isRoom = false;
  std::vector<int> children;  // slots of a room's anchors
  std::vector<std::string> labels;
  bool locatable = false;
  bool locatingEnabled = false;
  std::optional<engine::Vector3> position;
  std::optional<engine::Quaternion> rotation;
  std::optional<PlaneDescription> plane;
  std::optional<VolumeDescription> volume;
  std::optional<MeshDescription> mesh;
};

struct SceneStore : std::enable_shared_from_this<SceneStore> {
  enum class RequestKind { FetchRooms, FetchChildren, SetLocating, Capture };
  struct Request {
    RequestKind kind;
    engine::TaskSource<bool> source;
    std::int64_t frame;  // answered in the first later frame
    AnchorKey key;
    std::vector<Anchor>* out;
    bool enable;
  };

  explicit SceneStore(engine::World& w) : world(w) {}

  AnchorRecord* find(std::uint32_t gen, int index);
  // Replaces every anchor; handles made before go stale.
  void install(const RoomSet& rooms);
  // Before anything is loaded, the first use loads the default room.
  void ensureLoaded();
  AnchorKey keyOf(int index);

  engine::Task<bool> request(RequestKind kind, const AnchorKey& key, std::vector<Anchor>* out,
                             bool enable);
  void completeDue();

  engine::World& world;
  std::uint32_t generation = 0;
  bool loaded = false;
  std::vector<AnchorRecord> anchors;
  std::vector<int> rooms;

  bool permission = true;
  bool captureSucceeds = true;
  std::optional<RoomSet> roomsAfterCapture;

  std::vector<Request> pending;

 private:
  bool complete(Request& r);
};

// A task that has already failed, for handles whose service is gone.
engine::Task<bool> failedTask();

}  // namespace xr::detail
