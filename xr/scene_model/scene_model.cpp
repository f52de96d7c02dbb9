/*
 * Forwards the service's calls to one shared SceneStore, which holds the rooms, the permission,
 * the capture outcome and the pending requests. Requests return a task at once, and sampleInput
 * completes those that are due. Each way of loading rooms ends in setRooms, which installs the new
 * set in the store.
 */
#include "xr/scene_model/scene_model.h"

#include "xr/scene_model/scene_store.h"

namespace xr {

SceneModel::SceneModel(engine::World& world)
    : store_(std::make_shared<detail::SceneStore>(world)) {}

SceneModel::~SceneModel() = default;

void SceneModel::sampleInput() {
  if (!store_->pending.empty()) store_->completeDue();
}

bool SceneModel::hasScenePermission() const { return store_->permission; }
void SceneModel::setScenePermission(bool granted) { store_->permission = granted; }

engine::Task<bool> SceneModel::fetchRooms(std::vector<Anchor>& out) {
  // The empty key says that the request concerns no particular anchor.
  return store_->request(detail::SceneStore::RequestKind::FetchRooms, {}, &out, false);
}

engine::Task<bool> SceneModel::requestSceneCapture() {
  return store_->request(detail::SceneStore::RequestKind::Capture, {}, nullptr, false);
}

void SceneModel::setSceneCaptureOutcome(bool succeeds, std::optional<RoomSet> roomsAfter) {
  store_->captureSucceeds = succeeds;
  store_->roomsAfterCapture = std::move(roomsAfter);
}

bool SceneModel::loadRoomFile(const std::filesystem::path& path, std::string& error) {
  auto set = RoomSet::load(path, error);
  // Installing waits until the whole file has passed its checks, so a failed load leaves the
  // current rooms and their handles as they were.
  if (set) setRooms(*set);
  return set.has_value();
}

bool SceneModel::loadRoomText(std::string_view text, std::string& error) {
  auto set = RoomSet::parse(text, error);
  if (set) setRooms(*set);
  return set.has_value();
}

bool SceneModel::loadDefaultRoom(std::string& error) {
  auto set = RoomSet::loadDefault(store_->world.platform(), error);
  if (set) setRooms(*set);
  return set.has_value();
}

void SceneModel::setRooms(const RoomSet& rooms) { store_->install(rooms); }

// Installs an empty set by the same route as a load.
void SceneModel::clearRooms() { store_->install(RoomSet{}); }

}  // namespace xr
