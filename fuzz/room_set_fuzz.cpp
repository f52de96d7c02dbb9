// Fuzzes the room file parser. Besides crashes and undefined behaviour it checks that a room set
// it accepts holds only what the scene model may rely on (finite numbers, unit rotations, positive
// sizes, whole triangles within the vertex list, unique non-zero uuids) and that writing the set
// back as a room file and reading it again gives the same set.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "xr/scene_model/room_set.h"

namespace {

using Json = nlohmann::json;
using xr::RoomSet;

// The abort is what makes the fuzzer record the input as a failure. Being [[noreturn]], it also
// lets callers go on as if the failed case could not continue.
[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "room_set_fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

// The detail is built by the caller even when the check passes, so it must be valid to compute in
// both cases.
void check(bool ok, const char* what, const std::string& detail = "") {
  if (!ok) fail(what, detail);
}

bool finite(engine::Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Floats widen to double exactly and the library prints doubles so that they read back unchanged,
// which is why checkSame can compare these numbers with ==.
Json vector(engine::Vector3 v) { return Json::array({v.x, v.y, v.z}); }

// Writes a set in the form RoomSet::parse reads. Optional parts are left out when absent rather
// than written as null, so that their presence can be compared after the round trip.
Json toJson(const RoomSet& set) {
  Json rooms = Json::array();
  for (const xr::RoomDescription& room : set.rooms()) {
    Json anchors = Json::array();
    for (const xr::AnchorDescription& a : room.anchors) {
      // The library turns a braced list into an object when each element is a pair starting with a
      // string; that is why vector() asks for an array explicitly.
      Json anchor = {{"uuid", xr::toUuidString(a.uuid)}, {"name", a.name}, {"labels", a.labels}};
      anchor["locatable"] = a.locatable;
      // Position and rotation are independent, so a pose may carry just one of them.
      if (a.position || a.rotation) {
        Json pose = Json::object();
        if (a.position) pose["position"] = vector(*a.position);
        // Going through Euler angles loses precision, so rotations are the one value checkSame
        // compares with a tolerance.
        if (a.rotation) pose["rotation"] = vector(a.rotation->eulerAngles());
        anchor["pose"] = pose;
      }
      if (a.plane) {
        anchor["plane"] = {{"x", a.plane->rect.x},
                           {"y", a.plane->rect.y},
                           {"width", a.plane->rect.width},
                           {"height", a.plane->rect.height},
                           {"enabled", a.plane->enabled}};
      }
      if (a.volume) {
        anchor["volume"] = {{"center", vector(a.volume->bounds.center)},
                            {"extents", vector(a.volume->bounds.extents)},
                            {"enabled", a.volume->enabled}};
      }
      if (a.mesh) {
        Json vertices = Json::array();
        for (engine::Vector3 v : a.mesh->vertices) vertices.push_back(vector(v));
        anchor["mesh"] = {
            {"vertices", vertices}, {"indices", a.mesh->indices}, {"enabled", a.mesh->enabled}};
      }
      anchors.push_back(anchor);
    }
    rooms.push_back(
        {{"uuid", xr::toUuidString(room.uuid)}, {"name", room.name}, {"anchors", anchors}});
  }
  return {{"rooms", rooms}};
}

void checkAccepted(const RoomSet& set) {
  // One set serves rooms and anchors across the whole file, so an anchor may not share a uuid with
  // its own room or with an anchor of another room.
  std::set<xr::Uuid> uuids;
  for (const xr::RoomDescription& room : set.rooms()) {
    check(room.uuid != xr::Uuid{}, "a room has the zero uuid");
    // insert() returns false in `second` when the uuid was already there.
    check(uuids.insert(room.uuid).second, "a uuid is used twice", xr::toUuidString(room.uuid));
    for (const xr::AnchorDescription& a : room.anchors) {
      check(a.uuid != xr::Uuid{}, "an anchor has the zero uuid");
      check(uuids.insert(a.uuid).second, "a uuid is used twice", xr::toUuidString(a.uuid));
      for (const std::string& label : a.labels) check(!label.empty(), "an empty label");
      check(a.locatable || (!a.position && !a.rotation), "a pose on an anchor not locatable");
      if (a.position) check(finite(*a.position), "a position that is not finite");
      if (a.rotation) {
        const engine::Quaternion q = *a.rotation;
        const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // A length of 0.9995 passes and 0.998 fails; a zero quaternion fails too.
        check(std::isfinite(norm) && std::fabs(norm - 1.0f) < 1e-3f, "a rotation of length",
              std::to_string(norm));
      }
      if (a.plane) {
        const engine::Rect& r = a.plane->rect;
        check(std::isfinite(r.x) && std::isfinite(r.y), "a plane corner that is not finite");
        // Infinity is greater than zero, so the sign test alone would let it through.
        check(std::isfinite(r.width) && std::isfinite(r.height) && r.width > 0 && r.height > 0,
              "a plane size that is not positive and finite");
      }
      if (a.volume) {
        const engine::Bounds& b = a.volume->bounds;
        check(finite(b.center) && finite(b.extents), "a volume that is not finite");
        check(b.extents.x > 0 && b.extents.y > 0 && b.extents.z > 0, "a volume extent <= 0");
      }
      if (a.mesh) {
        const xr::MeshDescription& m = *a.mesh;
        // The emptiness test is needed because 0 % 3 is 0. Six indices pass as two triangles,
        // seven fail.
        check(!m.indices.empty() && m.indices.size() % 3 == 0, "a mesh without whole triangles");
        for (engine::Vector3 v : m.vertices) check(finite(v), "a vertex that is not finite");
        for (int i : m.indices) {
          // With four vertices, 0 to 3 pass. The sign is tested first so that the cast only meets
          // non-negative values.
          check(i >= 0 && static_cast<std::size_t>(i) < m.vertices.size(), "an index out of range");
        }
      }
    }
  }
}

bool sameRotation(const std::optional<engine::Quaternion>& a,
                  const std::optional<engine::Quaternion>& b) {
  // Two absent rotations match; one present and one absent do not.
  if (!a || !b) return !a && !b;
  // q and -q are the same rotation; Euler angles read back lose a little precision.
  return std::fabs(engine::Quaternion::dot(*a, *b)) > 1.0f - 1e-5f;
}

// Pairs rooms and anchors by position, so the round trip must keep their order as well as their
// content.
void checkSame(const RoomSet& a, const RoomSet& b) {
  check(a.rooms().size() == b.rooms().size(), "the round trip changed the number of rooms");
  for (std::size_t r = 0; r < a.rooms().size(); ++r) {
    const xr::RoomDescription& x = a.rooms()[r];
    const xr::RoomDescription& y = b.rooms()[r];
    // The anchor counts are compared here because the loop below indexes both lists with one
    // counter; a mismatch aborts before `y.anchors[i]` could run past its end.
    check(x.uuid == y.uuid && x.name == y.name && x.anchors.size() == y.anchors.size(),
          "the round trip changed a room");
    for (std::size_t i = 0; i < x.anchors.size(); ++i) {
      const xr::AnchorDescription& p = x.anchors[i];
      const xr::AnchorDescription& q = y.anchors[i];
      check(p.uuid == q.uuid && p.name == q.name && p.labels == q.labels &&
                p.locatable == q.locatable && p.position == q.position,
            "the round trip changed an anchor");
      check(sameRotation(p.rotation, q.rotation), "the round trip changed a rotation");
      // Presence is compared first, so once `p.plane` is known to be set, `q.plane` may be
      // dereferenced as well. Volume and mesh follow the same pattern.
      check(p.plane.has_value() == q.plane.has_value() &&
                (!p.plane ||
                 (p.plane->rect.x == q.plane->rect.x && p.plane->rect.y == q.plane->rect.y &&
                  p.plane->rect.width == q.plane->rect.width &&
                  p.plane->rect.height == q.plane->rect.height &&
                  p.plane->enabled == q.plane->enabled)),
            "the round trip changed a plane");
      check(p.volume.has_value() == q.volume.has_value() &&
                (!p.volume || (p.volume->bounds.center == q.volume->bounds.center &&
                               p.volume->bounds.extents == q.volume->bounds.extents &&
                               p.volume->enabled == q.volume->enabled)),
            "the round trip changed a volume");
      check(p.mesh.has_value() == q.mesh.has_value() &&
                (!p.mesh ||
                 (p.mesh->vertices == q.mesh->vertices && p.mesh->indices == q.mesh->indices &&
                  p.mesh->enabled == q.mesh->enabled)),
            "the round trip changed a mesh");
    }
  }
}

}  // namespace

// The input is raw bytes without a terminating zero, so the view carries the length. A refusal is
// a normal outcome and returns 0; only a broken rule aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<RoomSet> set = RoomSet::parse(text, error);
  if (!set) {
    check(!error.empty(), "refused without a reason");
    return 0;
  }
  // Runs before the set is written: the library dumps a number that is not finite as null, which
  // would hide the real cause behind a failed reread.
  checkAccepted(*set);
  // Names and labels came through the parser's UTF-8 check, so dumping cannot throw.
  const std::string again = toJson(*set).dump();
  const std::optional<RoomSet> reread = RoomSet::parse(again, error);
  // Prints the written text along with the reason, since it differs from the fuzzer's own input.
  // fail() does not return, so `*reread` below has a value.
  if (!reread) fail("a written room set was refused:", error + "\n" + again);
  checkSame(*set, *reread);
  return 0;
}
