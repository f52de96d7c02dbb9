/*
 * Turns a ColliderShape and a scale into Bullet shapes kept in a ShapeHolder, plus the offset of
 * the shape's center. Boxes, spheres and capsules get the scale worked into their dimensions,
 * while a mesh is built unscaled and wrapped in a scaling shape. The mesh case leaves a chain in
 * the holder: scaled shape, BVH shape, index/vertex array, then the holder's own vectors, each
 * referring to the next, so all must stay in place while the shape is used.
 */
#include "engine/physics/bullet/shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/geometry/mesh_geometry.h"

namespace engine::detail {

namespace {

// Bullet's default margin, reduced for thin shapes so the margin never exceeds the shape.
constexpr btScalar kDefaultMargin = 0.04f;
// Floor for box half extents and for radii, so a zero size or scale still gives a shape with some
// thickness.
constexpr float kMinExtent = 1e-4f;

Vector3 absolute(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Bullet takes the length between the cap centers here, not the total height; its plain
// btCapsuleShape lies along y.
std::unique_ptr<btCollisionShape> capsule(int axis, btScalar radius, btScalar cylinder) {
  switch (axis) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    default:
      return std::make_unique<btCapsuleShape>(radius, cylinder);
  }
}

void buildMesh(const MeshGeometry& mesh, const Vector3& scale, ShapeHolder& holder) {
  const auto& vertices = mesh.vertices();
  holder.vertices.clear();
  holder.indices.clear();
  holder.vertices.reserve(vertices.size() * 3);
  for (const Vector3& v : vertices) {
    holder.vertices.push_back(v.x);
    holder.vertices.push_back(v.y);
    holder.vertices.push_back(v.z);
  }
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    for (std::uint32_t i : mesh.triangles(s)) {
      if (i >= vertices.size()) {  // the mesh refuses such indices; stay safe anyway
        holder.indices.clear();
        return;
      }
      holder.indices.push_back(static_cast<int>(i));
    }
  }
  // Degenerate triangles are fine for Bullet, but a mesh without any is not.
  if (holder.indices.size() < 3 || holder.vertices.empty()) return;

  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(holder.indices.size() / 3);
  // Bullet keeps these pointers instead of copying, so the holder's vectors must not be resized
  // while the shape lives.
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(holder.indices.data());
  part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(int));
  part.m_numVertices = static_cast<int>(vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(holder.vertices.data());
  part.m_vertexStride = 3 * static_cast<int>(sizeof(btScalar));
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  holder.meshArrays = std::make_unique<btTriangleIndexVertexArray>();
  holder.meshArrays->addIndexedMesh(part, PHY_INTEGER);
  holder.meshShape = std::make_unique<btBvhTriangleMeshShape>(holder.meshArrays.get(), true);
  holder.shape =
      std::make_unique<btScaledBvhTriangleMeshShape>(holder.meshShape.get(), toBt(scale));
}

}  // namespace

bool sameScale(const Vector3& a, const Vector3& b) {
  // The tolerance is relative above 1 and absolute below it: around 100 it is 0.001, around 0.01
  // it is still 0.00001.
  auto close = [](float x, float y) {
    return std::fabs(x - y) <= 1e-5f * std::max({1.0f, std::fabs(x), std::fabs(y)});
  };
  return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z);
}

void buildShape(const ColliderShape& desc, const Vector3& scale, ShapeHolder& holder,
                btVector3& offset) {
  // Released from the outside in, since each of these refers to the one after it.
  holder.shape.reset();
  holder.meshShape.reset();
  holder.meshArrays.reset();
  const Vector3 s = absolute(scale);
  // The center keeps the sign of the scale though sizes do not: center x 1 under scale -2 goes to
  // -2.
  offset = toBt(Vector3::scale(desc.center, scale));
  switch (desc.kind) {
    case ColliderShape::Kind::Box: {
      const Vector3 half =
          Vector3::max(absolute(Vector3::scale(desc.size, s)) * 0.5f, Vector3::one() * kMinExtent);
      auto box = std::make_unique<btBoxShape>(toBt(half));
      // A box whose smallest half extent is 0.02 gets a margin of 0.01 instead of 0.04.
      box->setMargin(std::min(kDefaultMargin, 0.5f * std::min({half.x, half.y, half.z})));
      holder.shape = std::move(box);
      break;
    }
    case ColliderShape::Kind::Sphere: {
      const float r = std::max(std::fabs(desc.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
      holder.shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(desc.direction, 0, 2);
      // The two axes across the capsule; for axis 1 they are 2 and 0, and the larger scale of the
      // two widens the radius.
      const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
      const float r = std::max(std::fabs(desc.radius) * std::max(s[a1], s[a2]), kMinExtent);
      const float h = std::fabs(desc.height) * s[axis];
      // Height 2 and radius 0.5 leave a cylinder of 1; a height below the diameter leaves 0, which
      // is a sphere.
      holder.shape = capsule(axis, r, std::max(h - 2.0f * r, 0.0f));
      break;
    }
    case ColliderShape::Kind::Mesh:
      offset.setZero();
      if (desc.mesh) buildMesh(*desc.mesh, scale, holder);
      break;
  }
}

}  // namespace engine::detail
