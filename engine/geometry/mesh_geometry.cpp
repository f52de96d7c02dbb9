/*
 * Keeps vertex, attribute and index arrays consistent with each other while they are edited.
 * Setters that validate do so before writing anything, so a refused call leaves both the data and
 * the version as they were. Vertices have to be set first, because attribute lengths and triangle
 * indices are checked against the current vertex array. Accepted edits finish in touched(),
 * directly or by way of recalculateBounds().
 */
#include "engine/geometry/mesh_geometry.h"

#include <string>

#include "engine/core/world.h"

namespace engine {

MeshGeometry::~MeshGeometry() = default;

void MeshGeometry::reportError(const char* message) const {
  // A mesh made outside any world (a scratch copy) has nowhere to log.
  if (isRegistered()) world().logger().error("Mesh '" + name() + "': " + message);
}

template <class T>
bool MeshGeometry::checkLength(const std::vector<T>& values, const char* what) const {
  if (values.empty() || values.size() == vertices_.size()) return true;
  reportError((std::string(what) + " must have as many entries as there are vertices").c_str());
  return false;
}

void MeshGeometry::setIndexFormat(IndexFormat format) {
  // 65536 vertices still pass, as their indices run from 0 to 65535; 65537 are refused.
  if (format == IndexFormat::UInt16 && vertexCount() > kMaxUInt16Vertices) {
    reportError("too many vertices for 16-bit indices");
    return;
  }
  indexFormat_ = format;
  touched();
}

void MeshGeometry::setVertices(std::vector<Vector3> vertices) {
  if (indexFormat_ == IndexFormat::UInt16 && vertices.size() > kMaxUInt16Vertices) {
    reportError("too many vertices for 16-bit indices; use IndexFormat::UInt32");
    return;
  }
  // Must be read before the move replaces the old length. With an unchanged length the attributes
  // and triangles stay, so normals may need recalculating after the positions move.
  const bool resized = vertices.size() != vertices_.size();
  vertices_ = std::move(vertices);
  if (resized) {
    if (normals_.size() != vertices_.size()) normals_.clear();
    if (uv_.size() != vertices_.size()) uv_.clear();
    if (colors_.size() != vertices_.size()) colors_.clear();
    const auto count = static_cast<std::uint32_t>(vertices_.size());
    for (auto& list : triangles_) {
      // One index past the end empties the submesh's whole list, but the submesh keeps its place.
      // Going from 4 to 3 vertices, the list 0 1 2 0 2 3 is emptied, while 0 1 2 survives.
      for (std::uint32_t index : list) {
        if (index >= count) {
          list.clear();
          break;
        }
      }
    }
  }
  recalculateBounds();
}

void MeshGeometry::setNormals(std::vector<Vector3> normals) {
  if (!checkLength(normals, "normals")) return;
  normals_ = std::move(normals);
  touched();
}

void MeshGeometry::setUV(std::vector<Vector2> uv) {
  if (!checkLength(uv, "uv")) return;
  uv_ = std::move(uv);
  touched();
}

void MeshGeometry::setColors(std::vector<Color> colors) {
  if (!checkLength(colors, "colors")) return;
  colors_ = std::move(colors);
  touched();
}

void MeshGeometry::setSubMeshCount(int count) {
  triangles_.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
  touched();
}

const std::vector<std::uint32_t>& MeshGeometry::triangles(int submesh) const {
  static const std::vector<std::uint32_t> kNone;
  if (submesh < 0 || submesh >= subMeshCount()) return kNone;
  return triangles_[static_cast<std::size_t>(submesh)];
}

void MeshGeometry::setTriangles(std::vector<std::uint32_t> triangles, int submesh) {
  if (submesh < 0) {
    reportError("negative submesh index");
    return;
  }
  if (triangles.size() % 3 != 0) {
    reportError("triangle index count must be a multiple of 3");
    return;
  }
  const auto count = static_cast<std::uint32_t>(vertices_.size());
  // The whole list is checked before the submesh count can grow; recalculateNormals() later uses
  // these indices on vertices_ without a check.
  for (std::uint32_t index : triangles) {
    if (index >= count) {
      reportError("triangle index out of range of the vertices");
      return;
    }
  }
  if (submesh >= subMeshCount()) triangles_.resize(static_cast<std::size_t>(submesh) + 1);
  triangles_[static_cast<std::size_t>(submesh)] = std::move(triangles);
  touched();
}

void MeshGeometry::recalculateNormals() {
  std::vector<Vector3> normals(vertices_.size(), Vector3::zero());
  for (const auto& list : triangles_) {
    // Written as i + 2 < size() because size() - 2 would wrap round to a huge number for an empty
    // list.
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      const Vector3 a = vertices_[list[i]], b = vertices_[list[i + 1]], c = vertices_[list[i + 2]];
      // Unnormalised, so larger faces weigh more.
      const Vector3 face = Vector3::cross(b - a, c - a);
      normals[list[i]] += face;
      normals[list[i + 1]] += face;
      normals[list[i + 2]] += face;
    }
  }
  for (auto& n : normals) n = n.normalized();
  normals_ = std::move(normals);
  touched();
}

void MeshGeometry::recalculateBounds() {
  Bounds b;
  if (!vertices_.empty()) {
    // Starting from a real vertex keeps the origin out: x values 2 and 5 give 2 to 5, not 0 to 5.
    Vector3 lo = vertices_.front(), hi = vertices_.front();
    for (const Vector3& v : vertices_) {
      lo = Vector3::min(lo, v);
      hi = Vector3::max(hi, v);
    }
    b.setMinMax(lo, hi);
  }
  bounds_ = b;
  touched();
}

void MeshGeometry::setBounds(const Bounds& bounds) {
  bounds_ = bounds;
  touched();
}

void MeshGeometry::clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  triangles_.clear();
  bounds_ = Bounds();
  touched();
}

// The version is not copied but advanced, so holders of data derived from this mesh notice the
// change whatever the other's version is.
void MeshGeometry::copyFrom(const MeshGeometry& other) {
  if (&other == this) return;
  indexFormat_ = other.indexFormat_;
  vertices_ = other.vertices_;
  normals_ = other.normals_;
  uv_ = other.uv_;
  colors_ = other.colors_;
  triangles_ = other.triangles_;
  bounds_ = other.bounds_;
  touched();
}

}  // namespace engine
