// Triangle geometry on the CPU: vertex attributes, one index list per submesh and the local
// bounds. Edits bump version() so whoever keeps a derived copy (GPU buffers, collision shapes)
// knows when to rebuild.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {

class MeshGeometry : public Object {
 public:
  // 16-bit indices address at most kMaxUInt16Vertices vertices.
  enum class IndexFormat { UInt16, UInt32 };
  static constexpr int kMaxUInt16Vertices = 65536;

  MeshGeometry() = default;
  MeshGeometry(const MeshGeometry& other) = default;
  ~MeshGeometry() override;

  IndexFormat indexFormat() const { return indexFormat_; }
  // Refused (with an error) when the mesh already has more vertices than the format addresses.
  void setIndexFormat(IndexFormat format);

  // Every per-vertex attribute is either empty or has one entry per vertex.
  const std::vector<Vector3>& vertices() const { return vertices_; }
  // Also recomputes the bounds. Attributes of another length are dropped, as are triangles that
  // index past the new end.
  void setVertices(std::vector<Vector3> vertices);
  const std::vector<Vector3>& normals() const { return normals_; }
  void setNormals(std::vector<Vector3> normals);
  const std::vector<Vector2>& uv() const { return uv_; }
  void setUV(std::vector<Vector2> uv);
  const std::vector<Color>& colors() const { return colors_; }
  void setColors(std::vector<Color> colors);

  int subMeshCount() const { return static_cast<int>(triangles_.size()); }
  void setSubMeshCount(int count);
  // Empty for a submesh that does not exist.
  const std::vector<std::uint32_t>& triangles(int submesh = 0) const;
  // Three indices per triangle, each below vertexCount(); grows the submesh count if needed.
  // Refused with an error when the count is not a multiple of three or an index is out of range.
  void setTriangles(std::vector<std::uint32_t> triangles, int submesh = 0);

  // Area-weighted average of the faces around each vertex.
  void recalculateNormals();
  void recalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  void setBounds(const Bounds& bounds);

  // Changes on every edit.
  std::uint64_t version() const { return version_; }
  // Drops all geometry; the index format stays.
  void clear();
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  // Replaces this mesh's geometry and index format with a copy of another's.
  void copyFrom(const MeshGeometry& other);

 private:
  void touched() { ++version_; }
  void reportError(const char* message) const;
  template <class T>
  bool checkLength(const std::vector<T>& values, const char* what) const;

  IndexFormat indexFormat_ = IndexFormat::UInt16;
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Color> colors_;
  std::vector<std::vector<std::uint32_t>> triangles_;
  Bounds bounds_;
  std::uint64_t version_ = 1;
};

}  // namespace engine
