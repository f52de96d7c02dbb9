// A two-bone arm for the skinning tests: a box 2 m long along +x and 0.5 m thick, skinned to an
// upper-arm bone at its root and a forearm bone at the elbow (x = 1).
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine::test {

inline constexpr float kArmHalfThickness = 0.25f;

struct Arm {
  SceneObject* root = nullptr;
  SkinnedMeshRenderer* renderer = nullptr;
  Transform* upper = nullptr;
  Transform* fore = nullptr;
  Mesh* mesh = nullptr;
};

// Adds the quad a-b-c-d wound so that it faces `outward`.
inline void addArmQuad(const std::vector<Vector3>& v, std::vector<std::uint32_t>& triangles,
                       std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                       Vector3 outward) {
  if (Vector3::dot(Vector3::cross(v[b] - v[a], v[c] - v[a]), outward) < 0.0f) std::swap(b, d);
  triangles.insert(triangles.end(), {a, b, c, a, c, d});
}

// Rings of four corners at x = 0, 1 and 2 (vertex 4r + corner): ring 0 follows the upper arm,
// ring 2 the forearm and the elbow ring both, by halves. The arm's bones have indices boneBase
// and boneBase + 1; the bind poses before them are identities.
inline Mesh& armMesh(World& world, const Matrix4x4& upperBind, const Matrix4x4& foreBind,
                     int boneBase = 0) {
  constexpr float h = kArmHalfThickness;
  const Vector2 corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  std::vector<Vector3> v;
  for (int ring = 0; ring < 3; ++ring) {
    for (const Vector2 c : corners) v.push_back({static_cast<float>(ring), c.x, c.y});
  }
  std::vector<std::uint32_t> triangles;
  for (std::uint32_t ring = 0; ring < 2; ++ring) {
    for (std::uint32_t c = 0; c < 4; ++c) {
      const std::uint32_t n = (c + 1) % 4;
      const Vector2 mid = (corners[c] + corners[n]) * 0.5f;
      addArmQuad(v, triangles, ring * 4 + c, ring * 4 + n, ring * 4 + 4 + n, ring * 4 + 4 + c,
                 {0, mid.x, mid.y});
    }
  }
  addArmQuad(v, triangles, 0, 1, 2, 3, Vector3::left());
  addArmQuad(v, triangles, 8, 9, 10, 11, Vector3::right());

  Mesh& mesh = world.createAsset<Mesh>();
  mesh.setName("Arm");
  mesh.setVertices(std::move(v));
  mesh.setTriangles(std::move(triangles));
  mesh.recalculateNormals();
  std::vector<BoneWeight> weights;
  for (int ring = 0; ring < 3; ++ring) {
    BoneWeight w;
    if (ring == 0) {
      w.bones = {boneBase, 0, 0, 0};
      w.weights = {1, 0, 0, 0};
    } else if (ring == 1) {
      w.bones = {boneBase, boneBase + 1, 0, 0};
      w.weights = {0.5f, 0.5f, 0, 0};
    } else {
      w.bones = {boneBase + 1, 0, 0, 0};
      w.weights = {1, 0, 0, 0};
    }
    for (int c = 0; c < 4; ++c) weights.push_back(w);
  }
  mesh.setBoneWeights(std::move(weights));
  std::vector<Matrix4x4> bind(static_cast<std::size_t>(boneBase), Matrix4x4::identity());
  bind.push_back(upperBind);
  bind.push_back(foreBind);
  mesh.setBindposes(std::move(bind));
  return mesh;
}

// The arm's root object carries the renderer; the upper-arm bone sits at its origin and the
// forearm bone 1 m along +x under it. Bones before boneBase are left empty.
inline Arm makeArm(World& world, Vector3 position, int boneBase = 0,
                   Quaternion rotation = Quaternion::identity(), Vector3 scale = Vector3::one()) {
  Arm arm;
  arm.root = &world.createObject("Arm");
  Transform& root = arm.root->transform();
  root.setPosition(position);
  root.setRotation(rotation);
  root.setLocalScale(scale);
  arm.upper = &world.createObject("Upper", &root).transform();
  arm.upper->setLocalPosition(Vector3::zero());
  arm.fore = &world.createObject("Fore", arm.upper).transform();
  arm.fore->setLocalPosition({1, 0, 0});
  arm.upper->setLocalRotation(Quaternion::identity());
  arm.fore->setLocalRotation(Quaternion::identity());
  const Matrix4x4& meshToWorld = root.localToWorldMatrix();
  arm.mesh = &armMesh(world, arm.upper->worldToLocalMatrix() * meshToWorld,
                      arm.fore->worldToLocalMatrix() * meshToWorld, boneBase);
  arm.renderer = &arm.root->addComponent<SkinnedMeshRenderer>();
  arm.renderer->setSharedMesh(*arm.mesh);
  std::vector<Ref<Transform>> bones(static_cast<std::size_t>(boneBase));
  bones.emplace_back(arm.upper);
  bones.emplace_back(arm.fore);
  arm.renderer->setBones(std::move(bones));
  arm.renderer->setRootBone(*arm.upper);
  return arm;
}

// The forearm turned up by `degrees` about the elbow (about +z).
inline void bendArm(const Arm& arm, float degrees) {
  arm.fore->setLocalRotation(Quaternion::euler(0, 0, degrees));
}

}  // namespace engine::test
