/*
 * Keeps the loaded anchors in one flat list and answers queued requests about them in a later
 * frame. request() stamps a request with the current frame and returns its task; completeDue()
 * later runs complete() on it and sets the result. Handles carry a weak reference, a generation
 * and a slot, and install() raises the generation, so a handle from an earlier set finds nothing
 * instead of a wrong anchor.
 */
#include "xr/scene_model/scene_store.h"

namespace xr::detail {

AnchorRecord* AnchorKey::record() const {
  auto s = store.lock();
  // The service keeps the store alive, so the record outlives this temporary reference.
  return s ? s->find(generation, index) : nullptr;
}

AnchorRecord* SceneStore::find(std::uint32_t gen, int index) {
  // Slots are used again by the next install, so an index means something only within its own
  // generation. The returned pointer leads into the vector and must not be kept across an install.
  if (gen != generation || index < 0 || index >= static_cast<int>(anchors.size())) return nullptr;
  return &anchors[static_cast<std::size_t>(index)];
}

AnchorKey SceneStore::keyOf(int index) { return AnchorKey{weak_from_this(), generation, index}; }

void SceneStore::install(const RoomSet& set) {
  ++generation;
  loaded = true;
  anchors.clear();
  rooms.clear();
  for (const RoomDescription& room : set.rooms()) {
    // Rooms and their anchors share the list, each room followed by its own anchors: a room with
    // two anchors takes slot 0, they take 1 and 2, and the next room starts at 3.
    const int roomIndex = static_cast<int>(anchors.size());
    rooms.push_back(roomIndex);
    AnchorRecord roomRecord;
    roomRecord.uuid = room.uuid;
    roomRecord.isRoom = true;
    anchors.push_back(std::move(roomRecord));
    for (const AnchorDescription& a : room.anchors) {
      // The room is looked up by index each time, since push_back may move the records. The size
      // before the push is the slot the anchor is about to take.
      anchors[static_cast<std::size_t>(roomIndex)].children.push_back(
          static_cast<int>(anchors.size()));
      AnchorRecord r;
      r.uuid = a.uuid;
      r.labels = a.labels;
      r.locatable = a.locatable;
      r.position = a.position;
      r.rotation = a.rotation;
      r.plane = a.plane;
      r.volume = a.volume;
      r.mesh = a.mesh;
      anchors.push_back(std::move(r));
    }
  }
}

void SceneStore::ensureLoaded() {
  if (loaded) return;
  std::string error;
  if (auto set = RoomSet::loadDefault(world.platform(), error)) {
    install(*set);
  } else {
    world.logger().error("scene model: no rooms, the default room did not load: " + error);
    // Installing an empty set still marks the store as loaded, so a failed load is logged once and
    // not tried again at each request.
    install(RoomSet{});
  }
}

engine::Task<bool> SceneStore::request(RequestKind kind, const AnchorKey& key,
                                       std::vector<Anchor>* out, bool enable) {
  pending.push_back(Request{kind, engine::TaskSource<bool>(world.mainThread()),
                            world.time().frameCount(), key, out, enable});
  return pending.back().source.task();
}

void SceneStore::completeDue() {
  const std::int64_t now = world.time().frameCount();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    Request& r = pending[i];
    // A request made in frame 10 is kept during frame 10 and answered from frame 11 on.
    if (r.frame < now) {
      // Only posts the continuation; nothing resumes (or adds requests) inside this loop.
      r.source.setResult(complete(r));
    } else {
      if (kept != i) pending[kept] = std::move(r);
      ++kept;
    }
  }
  pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(kept), pending.end());
}

bool SceneStore::complete(Request& r) {
  if (r.out) r.out->clear();
  if (!permission) return false;
  switch (r.kind) {
    case RequestKind::FetchRooms:
      ensureLoaded();
      for (int room : rooms) r.out->emplace_back(keyOf(room));
      return true;
    case RequestKind::FetchChildren: {
      const AnchorRecord* room = r.key.record();
      if (!room || !room->isRoom) return false;
      for (int child : room->children) r.out->emplace_back(keyOf(child));
      return true;
    }
    case RequestKind::SetLocating: {
      AnchorRecord* anchor = r.key.record();
      if (!anchor || !anchor->locatable) return false;
      anchor->locatingEnabled = r.enable;
      return true;
    }
    case RequestKind::Capture:
      if (!captureSucceeds) return false;
      if (roomsAfterCapture) {
        install(*roomsAfterCapture);
      } else {
        ensureLoaded();
      }
      return true;
  }
  return false;
}

engine::Task<bool> failedTask() {
  auto state = std::make_shared<engine::Task<bool>::State>();
  state->value = false;
  state->done = true;
  return engine::Task<bool>(std::move(state));
}

}  // namespace xr::detail
