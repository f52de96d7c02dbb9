/*
 * Converts uuids to and from text, carries poses from tracking space into world space, and answers
 * queries made through anchor handles. A handle holds just a key, and a query resolves that key to
 * a record afresh, which is how a handle notices that its data has gone. Anchor's tryGet methods
 * look for a component in the record and hand out a component handle built on the same key.
 * Fetching children and switching locating go to the store as requests answered by a task; the
 * other queries read the record at once.
 */
#include "xr/scene_model/anchor.h"

#include <algorithm>

#include "xr/scene_model/scene_store.h"

namespace xr {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
// Where the hyphens go: after bytes 4, 6, 8 and 10.
constexpr bool hyphenAfter(std::size_t byte) {
  // Indices count from zero, so 3 is the fourth byte. toUuidString and parseUuid share this test,
  // which keeps the written and the accepted grouping the same.
  return byte == 3 || byte == 5 || byte == 7 || byte == 9;
}

// Gives 12 for both 'c' and 'C'; -1 marks a character that is no hex digit, which parseUuid tests
// for.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string toUuidString(const Uuid& uuid) {
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    // High half first: byte 0xA7 gives 'a' (10), then '7'.
    text.push_back(kHexDigits[uuid[i] >> 4]);
    text.push_back(kHexDigits[uuid[i] & 0xF]);
    if (hyphenAfter(i)) text.push_back('-');
  }
  return text;
}

std::optional<Uuid> parseUuid(std::string_view text) {
  // The fixed length keeps the indexing below in range: 16 bytes use 32 characters and the four
  // hyphens the rest, so `at` ends at exactly 36.
  if (text.size() != 36) return std::nullopt;
  Uuid uuid{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    const int hi = hexValue(text[at]);
    const int lo = hexValue(text[at + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    uuid[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    at += 2;
    if (hyphenAfter(i)) {
      if (text[at] != '-') return std::nullopt;
      ++at;
    }
  }
  return uuid;
}

std::optional<engine::Vector3> ScenePose::computeWorldPosition(
    const engine::Transform* trackingSpace) const {
  if (!position_) return std::nullopt;
  return trackingSpace ? trackingSpace->transformPoint(*position_) : *position_;
}

std::optional<engine::Quaternion> ScenePose::computeWorldRotation(
    const engine::Transform* trackingSpace) const {
  if (!rotation_) return std::nullopt;
  // Quaternion products depend on order: tracking space is the parent frame, so its rotation
  // stands on the left.
  return trackingSpace ? trackingSpace->rotation() * *rotation_ : *rotation_;
}

engine::Task<bool> AnchorContainer::fetchChildren(std::vector<Anchor>& out) const {
  if (auto store = key_.store.lock()) {
    return store->request(detail::SceneStore::RequestKind::FetchChildren, key_, &out, false);
  }
  // With the store gone no request can fill `out`, so it is emptied here instead of keeping old
  // anchors.
  out.clear();
  return detail::failedTask();
}

engine::Task<bool> AnchorLocatable::setEnabled(bool enabled) const {
  if (auto store = key_.store.lock()) {
    return store->request(detail::SceneStore::RequestKind::SetLocating, key_, nullptr, enabled);
  }
  return detail::failedTask();
}

bool AnchorLocatable::isEnabled() const {
  const detail::AnchorRecord* r = key_.record();
  return r && r->locatable && r->locatingEnabled;
}

bool AnchorLocatable::tryGetSceneAnchorPose(ScenePose& out) const {
  if (!isEnabled()) return false;
  const detail::AnchorRecord* r = key_.record();
  // isEnabled has already found the record, so `r` is not null. Either part may still be unset:
  // true does not promise a position or a rotation.
  out = ScenePose(r->position, r->rotation);
  return true;
}

void AnchorSemanticLabels::getClassifications(std::vector<std::string>& out) const {
  const detail::AnchorRecord* r = key_.record();
  if (r) {
    out = r->labels;
  } else {
    out.clear();
  }
}

bool AnchorBounds2D::isEnabled() const {
  const detail::AnchorRecord* r = key_.record();
  return r && r->plane && r->plane->enabled;
}

engine::Rect AnchorBounds2D::boundingBox() const {
  const detail::AnchorRecord* r = key_.record();
  return r && r->plane ? r->plane->rect : engine::Rect{};
}

bool AnchorBounds3D::isEnabled() const {
  const detail::AnchorRecord* r = key_.record();
  return r && r->volume && r->volume->enabled;
}

engine::Bounds AnchorBounds3D::boundingBox() const {
  const detail::AnchorRecord* r = key_.record();
  return r && r->volume ? r->volume->bounds : engine::Bounds{};
}

bool AnchorTriangleMesh::isEnabled() const {
  const detail::AnchorRecord* r = key_.record();
  return r && r->mesh && r->mesh->enabled;
}

bool AnchorTriangleMesh::tryGetCounts(int& vertexCount, int& triangleCount) const {
  if (!isEnabled()) return false;
  const MeshDescription& mesh = *key_.record()->mesh;
  vertexCount = static_cast<int>(mesh.vertices.size());
  // Three indices make one triangle, so 6 indices count as 2. A caller sizing the index span for
  // tryGetMesh needs three ints per triangle.
  triangleCount = static_cast<int>(mesh.indices.size() / 3);
  return true;
}

bool AnchorTriangleMesh::tryGetMesh(std::span<engine::Vector3> vertices,
                                    std::span<int> indices) const {
  if (!isEnabled()) return false;
  const MeshDescription& mesh = *key_.record()->mesh;
  // Both sizes are checked before the first copy, so a refusal leaves both spans untouched. In
  // larger spans the elements past the mesh keep their values.
  if (vertices.size() < mesh.vertices.size() || indices.size() < mesh.indices.size()) {
    return false;
  }
  std::copy(mesh.vertices.begin(), mesh.vertices.end(), vertices.begin());
  std::copy(mesh.indices.begin(), mesh.indices.end(), indices.begin());
  return true;
}

Uuid Anchor::uuid() const {
  const detail::AnchorRecord* r = key_.record();
  return r ? r->uuid : Uuid{};
}

bool Anchor::hasRoomLayout() const {
  const detail::AnchorRecord* r = key_.record();
  return r && r->isRoom;
}

bool Anchor::tryGetAnchorContainer(AnchorContainer& out) const {
  if (!hasRoomLayout()) return false;
  // The container gets a copy of this anchor's key, so both go stale together.
  out = AnchorContainer(key_);
  return true;
}

bool Anchor::tryGetLocatable(AnchorLocatable& out) const {
  const detail::AnchorRecord* r = key_.record();
  if (!r || !r->locatable) return false;
  out = AnchorLocatable(key_);
  return true;
}

bool Anchor::tryGetSemanticLabels(AnchorSemanticLabels& out) const {
  const detail::AnchorRecord* r = key_.record();
  // An empty label list counts as lacking the component.
  if (!r || r->labels.empty()) return false;
  out = AnchorSemanticLabels(key_);
  return true;
}

bool Anchor::tryGetBounds2D(AnchorBounds2D& out) const {
  const detail::AnchorRecord* r = key_.record();
  if (!r || !r->plane) return false;
  out = AnchorBounds2D(key_);
  return true;
}

bool Anchor::tryGetBounds3D(AnchorBounds3D& out) const {
  const detail::AnchorRecord* r = key_.record();
  if (!r || !r->volume) return false;
  out = AnchorBounds3D(key_);
  return true;
}

bool Anchor::tryGetTriangleMesh(AnchorTriangleMesh& out) const {
  const detail::AnchorRecord* r = key_.record();
  if (!r || !r->mesh) return false;
  out = AnchorTriangleMesh(key_);
  return true;
}

}  // namespace xr
