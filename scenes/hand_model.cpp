/*
 * Builds a hand as a chain of bone transforms and one skinned mesh made of boxes. makeHandModel
 * first lays out the straight hand, noting a box for each bone, then reads the bind poses and has
 * the builder turn the boxes into vertices in mesh space. Only after that are the fingers curled,
 * so the skin bends from the straight shape. The order in which bones are created is shared by the
 * weights, the bind poses and the renderer.
 */
#include "scenes/hand_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace scenes {

using engine::Quaternion;
using engine::Vector3;

namespace {

// One box of the hand, in its bone's frame.
struct Segment {
  // Index into the bone list, in order of creation.
  int bone;
  Vector3 centre;
  Vector3 size;
};

// Collects the mesh's data. The four vertex lists grow together, one entry per vertex, and the
// triangles index into them.
struct Builder {
  std::vector<Vector3> vertices, normals;
  std::vector<engine::Vector2> uv;
  std::vector<engine::BoneWeight> weights;
  std::vector<std::uint32_t> triangles;

  // The box's six faces, each its own four vertices, moved into mesh space by `toMesh`.
  void box(const Segment& s, const engine::Matrix4x4& toMesh) {
    const Vector3 h = s.size * 0.5f;
    const std::array<Vector3, 6> normal = {Vector3::right(), Vector3::left(),    Vector3::up(),
                                           Vector3::down(),  Vector3::forward(), Vector3::back()};
    for (const Vector3& n : normal) {
      // Two axes across the face; the corners run counter-clockwise as seen from outside, so the
      // triangles take them in reverse (front faces are clockwise).
      const Vector3 a = std::abs(n.y) > 0.5f ? Vector3::right() : Vector3::up();
      // The second axis is perpendicular to both the normal and the first, so the two span the
      // face.
      const Vector3 b = Vector3::cross(n, a);
      const auto base = static_cast<std::uint32_t>(vertices.size());
      const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
      for (const auto& c : corners) {
        const Vector3 local = s.centre + Vector3(n.x * h.x, n.y * h.y, n.z * h.z) +
                              Vector3(a.x * h.x, a.y * h.y, a.z * h.z) * c[0] +
                              Vector3(b.x * h.x, b.y * h.y, b.z * h.z) * c[1];
        const Vector3 p = toMesh.multiplyPoint(local);
        vertices.push_back(p);
        normals.push_back(toMesh.multiplyVector(n).normalized());
        // The second coordinate runs along the hand over 0.18 m: a vertex at z = 0.09 gets 0.5.
        // The clamp holds vertices outside that range at the ends.
        uv.push_back({c[0] * 0.5f + 0.5f, std::clamp(p.z / 0.18f, 0.0f, 1.0f)});
        engine::BoneWeight w;
        w.bones[0] = s.bone;
        // A single bone with full weight moves each box rigidly; the joints do not blend.
        w.weights[0] = 1;
        weights.push_back(w);
      }
      // Two triangles share the diagonal from corner 0 to corner 2.
      for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) triangles.push_back(base + i);
    }
  }
};

struct Finger {
  float x;  // on the left hand; mirrored on the right
  // Lengths in metres of the bone at the palm and of the one beyond it.
  float first, second;
  float width;
};
// Index, middle, ring, little.
const Finger kFingers[4] = {{0.029f, 0.044f, 0.030f, 0.018f},
                            {0.009f, 0.049f, 0.034f, 0.019f},
                            {-0.011f, 0.046f, 0.031f, 0.018f},
                            {-0.030f, 0.036f, 0.025f, 0.016f}};
constexpr float kPalmLength = 0.09f;
// Applied to both bones of a finger, so the outer one ends up 28 degrees from the palm.
constexpr float kCurlDegrees = 14;

}  // namespace

HandModel makeHandModel(engine::World& world, engine::Transform& anchor, bool left,
                        engine::Material& material) {
  // Mirrors the sideways offsets and turns; the layout is written for the left hand.
  const float side = left ? 1.0f : -1.0f;
  engine::SceneObject& meshObject = world.createObject("HandMesh", &anchor);
  std::vector<engine::Ref<engine::Transform>> bones;
  std::vector<Segment> segments;
  // Creates a bone and appends it to the list, so directly after a call its index is the list's
  // size minus one. The wrist is 0, the fingers take 1 to 8 and the thumb 9 and 10.
  auto bone = [&](const std::string& name, engine::Transform& parent, Vector3 at,
                  Quaternion rotation = Quaternion::identity()) -> engine::Transform& {
    engine::Transform& t = world.createObject(name, &parent).transform();
    t.setLocalPosition(at);
    t.setLocalRotation(rotation);
    bones.emplace_back(t);
    return t;
  };

  engine::Transform& wrist = bone("Wrist", anchor, Vector3::zero());
  segments.push_back({0, {0, 0, kPalmLength / 2}, {0.085f, 0.028f, kPalmLength}});
  // Finger bones to bend once the mesh is bound; the thumb is left out.
  std::vector<engine::Transform*> curled;
  for (int i = 0; i < 4; ++i) {
    const Finger& f = kFingers[i];
    const std::string name = "Finger" + std::to_string(i);
    engine::Transform& first = bone(name + "A", wrist, {side * f.x, 0, kPalmLength});
    segments.push_back(
        {static_cast<int>(bones.size()) - 1, {0, 0, f.first / 2}, {f.width, f.width, f.first}});
    engine::Transform& second = bone(name + "B", first, {0, 0, f.first});
    segments.push_back({static_cast<int>(bones.size()) - 1,
                        {0, 0, f.second / 2},
                        {f.width * 0.92f, f.width * 0.92f, f.second}});
    curled.push_back(&first);
    curled.push_back(&second);
  }
  engine::Transform& thumb =
      bone("ThumbA", wrist, {side * 0.036f, -0.006f, 0.018f}, Quaternion::euler(10, side * 38, 0));
  segments.push_back({static_cast<int>(bones.size()) - 1, {0, 0, 0.021f}, {0.022f, 0.02f, 0.042f}});
  bone("ThumbB", thumb, {0, 0, 0.042f}, Quaternion::euler(0, side * 8, 0));
  segments.push_back(
      {static_cast<int>(bones.size()) - 1, {0, 0, 0.016f}, {0.019f, 0.018f, 0.032f}});

  // The bind pose is the straight hand as built; mesh space is the mesh object's.
  const engine::Matrix4x4 meshToWorld = meshObject.transform().localToWorldMatrix();
  const engine::Matrix4x4 worldToMesh = meshObject.transform().worldToLocalMatrix();
  Builder b;
  std::vector<engine::Matrix4x4> bindposes;
  // Takes a point from mesh space into the bone's own frame as the hand stands now. While a bone
  // has not moved since, its transform undoes this matrix and the vertices stay where they were
  // built.
  for (const auto& t : bones) bindposes.push_back(t->worldToLocalMatrix() * meshToWorld);
  for (const Segment& s : segments) {
    b.box(s, worldToMesh * bones[static_cast<std::size_t>(s.bone)]->localToWorldMatrix());
  }
  engine::Mesh& mesh = world.createAsset<engine::Mesh>();
  mesh.setName(left ? "LeftHandMesh" : "RightHandMesh");
  mesh.setVertices(std::move(b.vertices));
  mesh.setNormals(std::move(b.normals));
  mesh.setUV(std::move(b.uv));
  mesh.setBoneWeights(std::move(b.weights));
  mesh.setBindposes(std::move(bindposes));
  mesh.setTriangles(std::move(b.triangles));

  auto& renderer = meshObject.addComponent<engine::SkinnedMeshRenderer>();
  renderer.setSharedMesh(mesh);
  renderer.setBones(bones);
  renderer.setRootBone(wrist);
  renderer.setSharedMaterial(material);
  // Must follow the bind poses and boxes above. Done earlier, the curl would be built into the
  // mesh instead of bending it. A positive turn about x tips the fingers toward the palm.
  for (engine::Transform* t : curled) t->setLocalRotation(Quaternion::euler(kCurlDegrees, 0, 0));

  engine::Transform& palm = world.createObject("PalmCentre", &anchor).transform();
  // Half the palm's thickness of 0.028 m below the bone, which puts the point on the palm's
  // surface.
  palm.setLocalPosition({0, -0.014f, kPalmLength / 2});
  // Forward looks out of the palm and up points along the fingers.
  palm.setLocalRotation(Quaternion::lookRotation(Vector3::down(), Vector3::forward()));
  return {renderer, mesh, palm};
}

}  // namespace scenes
