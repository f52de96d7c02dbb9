/*
 * Reads a JSON room description into plain structs, checking each value on the way. The text is
 * first parsed into a JSON tree; then readRoom, readAnchor and the readers below them walk that
 * tree, each taking the path of its value so that an error can name the place. The first problem
 * throws a FormatError, which RoomSet::parse catches and turns into an error string and an empty
 * result. Uuid uniqueness is checked last, over all rooms together. Loading from a file or from
 * the default location ends in the same parse.
 */
#include "xr/scene_model/room_set.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace xr {
namespace {

using Json = nlohmann::json;

// Thrown at the first problem; carries the finished message.
class FormatError : public std::runtime_error {
 public:
  // The root object has an empty path, so its own errors read "top level: must be an object".
  FormatError(const std::string& path, const std::string& message)
      : std::runtime_error((path.empty() ? std::string("top level") : path) + ": " + message) {}
};

// Extends "rooms[0]" with "uuid" to "rooms[0].uuid"; under the root the key stands alone, without
// a leading dot.
std::string member(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
std::string element(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// Rejects what does not belong but does not ask for missing keys; that is left to required().
// Readers call it before looking up members, so the lookups work on a real object.
void requireObject(const Json& j, const std::string& path,
                   std::initializer_list<std::string_view> allowed) {
  if (!j.is_object()) throw FormatError(path, "must be an object");
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || key == a;
    if (!known) throw FormatError(member(path, key), "unknown key");
  }
}

// The reference points into the parsed tree and holds only as long as the root in RoomSet::parse
// does.
const Json& required(const Json& object, const std::string& path, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end()) throw FormatError(member(path, key), "required");
  return *it;
}
// Null means the key is absent. A key written with the JSON value null is present, so it reaches
// the type check of its reader and is refused there.
const Json* optional(const Json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

float readNumber(const Json& j, const std::string& path) {
  if (!j.is_number()) throw FormatError(path, "must be a number");
  const float v = static_cast<float>(j.get<double>());
  if (!std::isfinite(v)) throw FormatError(path, "must be a finite number");
  return v;
}
float readPositive(const Json& j, const std::string& path) {
  // A value of another type becomes 0 and so fails the same test with the same message. The test
  // runs on the float, not the double: 1e-60 is positive in the file but rounds to 0 and is
  // refused.
  const float v = j.is_number() ? static_cast<float>(j.get<double>()) : 0.0f;
  if (!(v > 0.0f) || !std::isfinite(v)) throw FormatError(path, "must be a positive number");
  return v;
}
engine::Vector3 readVector(const Json& j, const std::string& path, bool positive = false) {
  if (!j.is_array() || j.size() != 3) throw FormatError(path, "must be an array of 3 numbers");
  engine::Vector3 v;
  for (int i = 0; i < 3; ++i) {
    const Json& c = j[static_cast<std::size_t>(i)];
    // The component gets its own path, so a bad y in "center" is reported as "center[1]" under its
    // parent.
    const std::string at = element(path, static_cast<std::size_t>(i));
    v[i] = positive ? readPositive(c, at) : readNumber(c, at);
  }
  return v;
}
bool readBool(const Json& j, const std::string& path) {
  if (!j.is_boolean()) throw FormatError(path, "must be true or false");
  return j.get<bool>();
}
bool readEnabled(const Json& object, const std::string& path) {
  const Json* e = optional(object, "enabled");
  return e ? readBool(*e, member(path, "enabled")) : true;
}
std::string readString(const Json& j, const std::string& path) {
  if (!j.is_string()) throw FormatError(path, "must be a string");
  return j.get<std::string>();
}

Uuid readUuid(const Json& object, const std::string& path) {
  const std::string at = member(path, "uuid");
  const std::string text = readString(required(object, path, "uuid"), at);
  auto uuid = parseUuid(text);
  if (!uuid)
    throw FormatError(at, "must be 32 hex digits grouped 8-4-4-4-12, got \"" + text + "\"");
  // Anchor::uuid() returns all zeros for an invalid handle, so a real anchor with that value could
  // not be told apart from one.
  if (*uuid == Uuid{}) throw FormatError(at, "must not be the all-zero uuid");
  return *uuid;
}

PlaneDescription readPlane(const Json& j, const std::string& path) {
  requireObject(j, path, {"x", "y", "width", "height", "enabled"});
  PlaneDescription plane;
  plane.rect.x = readNumber(required(j, path, "x"), member(path, "x"));
  plane.rect.y = readNumber(required(j, path, "y"), member(path, "y"));
  plane.rect.width = readPositive(required(j, path, "width"), member(path, "width"));
  // Position may be negative or zero, but a size must be above zero, so a plane cannot be empty or
  // inverted.
  plane.rect.height = readPositive(required(j, path, "height"), member(path, "height"));
  plane.enabled = readEnabled(j, path);
  return plane;
}

VolumeDescription readVolume(const Json& j, const std::string& path) {
  requireObject(j, path, {"center", "extents", "enabled"});
  VolumeDescription volume;
  volume.bounds.center = readVector(required(j, path, "center"), member(path, "center"));
  volume.bounds.extents =
      readVector(required(j, path, "extents"), member(path, "extents"), /*positive=*/true);
  volume.enabled = readEnabled(j, path);
  return volume;
}

// Vertices are read before indices because the range check on each index needs the final vertex
// count.
MeshDescription readMesh(const Json& j, const std::string& path) {
  requireObject(j, path, {"vertices", "indices", "enabled"});
  MeshDescription mesh;
  const std::string vpath = member(path, "vertices");
  const Json& vertices = required(j, path, "vertices");
  if (!vertices.is_array()) throw FormatError(vpath, "must be an array of [x, y, z] points");
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    mesh.vertices.push_back(readVector(vertices[i], element(vpath, i)));
  }
  const std::string ipath = member(path, "indices");
  const Json& indices = required(j, path, "indices");
  if (!indices.is_array()) throw FormatError(ipath, "must be an array of vertex indices");
  // Needs its own check, since 0 passes the multiple-of-3 test below.
  if (indices.empty()) throw FormatError(ipath, "must hold at least one triangle");
  if (indices.size() % 3 != 0) {
    throw FormatError(
        ipath, "must be a multiple of 3 (3 per triangle), got " + std::to_string(indices.size()));
  }
  // Valid indices run from 0 to count - 1: with 4 vertices, 3 is accepted and 4 refused. An empty
  // vertex list therefore fails at the first index.
  const std::uint64_t count = mesh.vertices.size();
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const Json& index = indices[i];
    // Holds for signed and unsigned storage alike, but not for a number written with a fraction:
    // 2.0 is refused even though its value is whole.
    if (!index.is_number_integer()) throw FormatError(element(ipath, i), "must be an integer");
    // Read unsigned values as such so that huge ones are not wrapped into range.
    const bool negative = !index.is_number_unsigned() && index.get<std::int64_t>() < 0;
    if (negative || index.get<std::uint64_t>() >= count) {
      throw FormatError(element(ipath, i), index.dump() + " is out of range (the mesh has " +
                                               std::to_string(count) + " vertices)");
    }
    mesh.indices.push_back(static_cast<int>(index.get<std::uint64_t>()));
  }
  mesh.enabled = readEnabled(j, path);
  return mesh;
}

AnchorDescription readAnchor(const Json& j, const std::string& path) {
  requireObject(j, path,
                {"uuid", "name", "labels", "locatable", "pose", "plane", "volume", "mesh"});
  AnchorDescription anchor;
  anchor.uuid = readUuid(j, path);
  if (const Json* name = optional(j, "name")) anchor.name = readString(*name, member(path, "name"));
  if (const Json* labels = optional(j, "labels")) {
    const std::string lpath = member(path, "labels");
    if (!labels->is_array()) throw FormatError(lpath, "must be an array of strings");
    for (std::size_t i = 0; i < labels->size(); ++i) {
      const Json& label = (*labels)[i];
      // The type test must come first: get<std::string>() on another type throws the library's own
      // exception, not the FormatError that parse turns into a message.
      if (!label.is_string() || label.get<std::string>().empty()) {
        throw FormatError(element(lpath, i), "must be a non-empty string");
      }
      anchor.labels.push_back(label.get<std::string>());
    }
  }
  // Read before the pose, whose check depends on it. The order of keys in the file does not
  // matter, and leaving the key out keeps the default of true.
  if (const Json* locatable = optional(j, "locatable")) {
    anchor.locatable = readBool(*locatable, member(path, "locatable"));
  }
  if (const Json* pose = optional(j, "pose")) {
    const std::string ppath = member(path, "pose");
    if (!anchor.locatable) throw FormatError(ppath, "given for an anchor that is not locatable");
    requireObject(*pose, ppath, {"position", "rotation"});
    // Position and rotation are independent: an empty pose object is accepted and leaves both
    // unset, just as leaving out "pose" does.
    if (const Json* p = optional(*pose, "position")) {
      anchor.position = readVector(*p, member(ppath, "position"));
    }
    if (const Json* r = optional(*pose, "rotation")) {
      // The file's three angles become a quaternion here, so later code does not see Euler angles.
      anchor.rotation = engine::Quaternion::euler(readVector(*r, member(ppath, "rotation")));
    }
  }
  if (const Json* plane = optional(j, "plane"))
    anchor.plane = readPlane(*plane, member(path, "plane"));
  if (const Json* volume = optional(j, "volume")) {
    anchor.volume = readVolume(*volume, member(path, "volume"));
  }
  if (const Json* mesh = optional(j, "mesh")) anchor.mesh = readMesh(*mesh, member(path, "mesh"));
  return anchor;
}

RoomDescription readRoom(const Json& j, const std::string& path) {
  requireObject(j, path, {"uuid", "name", "anchors"});
  RoomDescription room;
  room.uuid = readUuid(j, path);
  if (const Json* name = optional(j, "name")) room.name = readString(*name, member(path, "name"));
  if (const Json* anchors = optional(j, "anchors")) {
    const std::string apath = member(path, "anchors");
    if (!anchors->is_array()) throw FormatError(apath, "must be an array");
    for (std::size_t i = 0; i < anchors->size(); ++i) {
      room.anchors.push_back(readAnchor((*anchors)[i], element(apath, i)));
    }
  }
  return room;
}

// Uuids name anchors across all rooms, so they must be unique in the whole file.
void checkUniqueUuids(const std::vector<RoomDescription>& rooms) {
  // Maps each uuid to the path where it first appeared, so that the error can name both places.
  std::map<Uuid, std::string> seen;
  auto note = [&seen](const Uuid& uuid, const std::string& path) {
    auto [it, inserted] = seen.emplace(uuid, path);
    // emplace leaves an existing entry alone, so `it` still names the first holder. If an anchor
    // repeats its room's uuid, the message reads "rooms[0].anchors[1].uuid: duplicate of
    // rooms[0].uuid (...)".
    if (!inserted) {
      throw FormatError(path, "duplicate of " + it->second + " (" + toUuidString(uuid) + ")");
    }
  };
  for (std::size_t r = 0; r < rooms.size(); ++r) {
    const std::string rpath = element("rooms", r);
    // A room's uuid goes into the same map as the anchors', so a room and an anchor may not share
    // one either.
    note(rooms[r].uuid, member(rpath, "uuid"));
    for (std::size_t a = 0; a < rooms[r].anchors.size(); ++a) {
      note(rooms[r].anchors[a].uuid, member(element(member(rpath, "anchors"), a), "uuid"));
    }
  }
}

}  // namespace

// Works in two stages with separate handlers: syntax errors from the library, then format errors
// from the readers. `error` is written only on failure; on success it keeps what the caller had in
// it.
std::optional<RoomSet> RoomSet::parse(std::string_view text, std::string& error) {
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // Drop the library's "[json.exception.parse_error.N] " prefix; the rest names line and column.
    std::string what = e.what();
    // The search finds the end of the bracketed prefix, and erasing up to end + 2 also takes the
    // bracket and the space. A message of another shape is kept whole.
    if (auto end = what.find("] "); what.starts_with('[') && end != std::string::npos) {
      what.erase(0, end + 2);
    }
    error = "not valid JSON: " + what;
    return std::nullopt;
  }
  try {
    requireObject(root, "", {"rooms"});
    const Json& rooms = required(root, "", "rooms");
    if (!rooms.is_array()) throw FormatError("rooms", "must be an array");
    RoomSet set;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
      set.rooms_.push_back(readRoom(rooms[i], element("rooms", i)));
    }
    // Has to wait until all rooms are read, because a duplicate may sit in a different room.
    checkUniqueUuids(set.rooms_);
    return set;
  } catch (const FormatError& e) {
    error = e.what();
    return std::nullopt;
  }
}

std::optional<RoomSet> RoomSet::load(const std::filesystem::path& path, std::string& error) {
  // Binary mode hands the parser the file's bytes without newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path.string() + ": cannot open the room file";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto set = parse(text.str(), error);
  // parse has already stored its message, so the file path goes in front: file, then place in the
  // JSON, then problem.
  if (!set) error = path.string() + ": " + error;
  return set;
}

std::filesystem::path RoomSet::defaultRoomPath(const engine::Platform& platform) {
  if (platform.dataPath.empty()) return {};
  return std::filesystem::path(platform.dataPath) / "rooms" / "default_room.json";
}

std::optional<RoomSet> RoomSet::loadDefault(const engine::Platform& platform, std::string& error) {
  // Checked here because the empty path from defaultRoomPath would otherwise only yield a "cannot
  // open" message that hides the cause.
  if (platform.dataPath.empty()) {
    error = "no data folder is set, so there is no default room (rooms/default_room.json)";
    return std::nullopt;
  }
  return load(defaultRoomPath(platform), error);
}

}  // namespace xr
