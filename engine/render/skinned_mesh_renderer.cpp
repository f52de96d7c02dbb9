/*
 * Works out the pose of a bone-driven mesh for three uses: matrices for drawing, world bounds for
 * culling and a CPU bake. The matrices and bounds are cached by render step and mesh id; a
 * negative step, outside rendering, recomputes them on each call. Bounds rest on a second cache,
 * one bind-space box per bone, rebuilt when the mesh or its version changes, so a new pose costs a
 * box transform per bone instead of a pass over the vertices. Baking works in its own buffers and
 * leaves the drawing pose alone.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/math/quaternion.h"

namespace engine {

namespace {

// The world box around a local box under m: each extent sums the absolute matrix row.
Bounds transformedBox(const Matrix4x4& m, Vector3 lo, Vector3 hi) {
  const Vector3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
  Bounds out;
  out.center = m.multiplyPoint3x4(c);
  for (int r = 0; r < 3; ++r) {
    // Absolute values keep the box around every corner whatever the signs: a quarter turn about z
    // maps half sizes (1, 2, 3) to (2, 1, 3).
    out.extents[r] = std::fabs(m(r, 0)) * e.x + std::fabs(m(r, 1)) * e.y + std::fabs(m(r, 2)) * e.z;
  }
  return out;
}

// a × b for affine matrices (bottom row 0, 0, 0, 1), as every pose and bind pose is: column by
// column, leaving out the products with b's bottom row.
Matrix4x4 affineProduct(const Matrix4x4& a, const Matrix4x4& b) {
  const Vector4 a0 = a.getColumn(0), a1 = a.getColumn(1), a2 = a.getColumn(2);
  const auto column = [&](int c) { return a0 * b(0, c) + a1 * b(1, c) + a2 * b(2, c); };
  // b's bottom row is 0 in the first three columns and 1 in the last, so a's translation enters
  // only the last column.
  return {column(0), column(1), column(2), column(3) + a.getColumn(3)};
}

// The first box replaces whatever into held, since the cached bounds passed in still carry the
// previous result.
void merge(Bounds& into, bool& any, const Bounds& b) {
  if (any) {
    into.encapsulate(b);
  } else {
    into = b;
    any = true;
  }
}

}  // namespace

// The caches keep their defaults, steps of -1 and mesh ids of 0, so a copy works out its own pose
// on first use.
SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& other)
    : Renderer(other),
      mesh_(other.mesh_),
      bones_(other.bones_),
      rootBone_(other.rootBone_),
      updateWhenOffscreen_(other.updateWhenOffscreen_) {}

void SkinnedMeshRenderer::computeSkin(const Mesh& mesh, std::vector<Matrix4x4>& out) const {
  const auto& bind = mesh.bindposes();
  out.clear();
  if (mesh.boneWeights().empty() || bind.empty()) return;
  const Matrix4x4 toLocal = transform().worldToLocalMatrix();
  out.resize(bind.size());
  for (std::size_t i = 0; i < bind.size(); ++i) {
    // A short bone list counts as missing bones, so there is one matrix per bind pose however many
    // bones are set.
    const Transform* bone = i < bones_.size() ? bones_[i].get() : nullptr;
    out[i] = bone != nullptr
                 ? affineProduct(toLocal, affineProduct(bone->localToWorldMatrix(), bind[i]))
                 : Matrix4x4::identity();
  }
}

std::span<const Matrix4x4> SkinnedMeshRenderer::skinMatrices() const {
  const Mesh* mesh = mesh_.get();
  if (mesh == nullptr) {
    skin_.clear();
    skinStep_ = -1;
    return {};
  }
  const std::int64_t step = renderStep();
  if (step < 0 || step != skinStep_ || mesh->instanceId() != skinMesh_) {
    computeSkin(*mesh, skin_);
    skinStep_ = step;
    skinMesh_ = mesh->instanceId();
  }
  // The span views skin_, so it holds until a later call recomputes or clears that buffer.
  return skin_;
}

void SkinnedMeshRenderer::refreshBoneBoxes(const Mesh& mesh) const {
  if (mesh.instanceId() == boxesMesh_ && mesh.version() == boxesVersion_) return;
  boxesMesh_ = mesh.instanceId();
  boxesVersion_ = mesh.version();
  const auto& bind = mesh.bindposes();
  const auto& weights = mesh.boneWeights();
  const auto& vertices = mesh.vertices();
  boneBoxes_.assign(bind.size(), {});
  unboundWeights_ = false;
  for (std::size_t v = 0; v < weights.size() && v < vertices.size(); ++v) {
    for (int k = 0; k < 4; ++k) {
      // Written as a negated comparison so that NaN weights are skipped along with zero and
      // negative ones.
      if (!(weights[v].weights[k] > 0.0f)) continue;
      const auto b = static_cast<std::size_t>(weights[v].bones[k]);
      // A negative index would wrap to a huge value in the cast and so land here too.
      if (b >= bind.size()) {
        unboundWeights_ = true;
        continue;
      }
      const Vector3 p = bind[b].multiplyPoint3x4(vertices[v]);
      BoneBox& box = boneBoxes_[b];
      if (box.used) {
        box.min = Vector3::min(box.min, p);
        box.max = Vector3::max(box.max, p);
      } else {
        box = {p, p, true};
      }
    }
  }
}

bool SkinnedMeshRenderer::computeBounds(const Mesh& mesh, Bounds& out) const {
  refreshBoneBoxes(mesh);
  // A skinned vertex is a weighted mean of its bones' posed copies, so it lies inside the box
  // around every posed bone box of the bones it is weighted to.
  bool any = false;
  bool whole = unboundWeights_;
  for (std::size_t b = 0; b < boneBoxes_.size(); ++b) {
    const BoneBox& box = boneBoxes_[b];
    if (!box.used) continue;
    const Transform* bone = b < bones_.size() ? bones_[b].get() : nullptr;
    if (bone == nullptr) {
      whole = true;
      continue;
    }
    merge(out, any, transformedBox(bone->localToWorldMatrix(), box.min, box.max));
  }
  // Vertices tied to an index without a bone or a bind pose stay in mesh space, so the mesh's
  // whole box under the renderer's transform is added to cover them.
  if (whole) {
    const Bounds& local = mesh.bounds();
    merge(out, any, transformedBox(transform().localToWorldMatrix(), local.min(), local.max()));
  }
  return any;
}

bool SkinnedMeshRenderer::drawableBounds(Bounds& out, bool& worldSpace) const {
  const Mesh* mesh = mesh_.get();
  if (mesh == nullptr || mesh->vertexCount() == 0) return false;
  if (mesh->boneWeights().empty() || mesh->bindposes().empty()) {
    out = mesh->bounds();
    worldSpace = false;
    return true;
  }
  worldSpace = true;
  // Culling asks once per camera; the pose holds for the whole render step.
  const std::int64_t step = renderStep();
  if (step < 0 || step != boundsStep_ || mesh->instanceId() != boundsMesh_) {
    // A failure is cached too: boundsValid_ repeats false for the rest of the step.
    boundsValid_ = computeBounds(*mesh, bounds_);
    boundsStep_ = step;
    boundsMesh_ = mesh->instanceId();
  }
  out = bounds_;
  return boundsValid_;
}

void SkinnedMeshRenderer::bakeMesh(Mesh& target, bool useScale) const {
  const Mesh* source = mesh_.get();
  if (source == nullptr) {
    target.clear();
    return;
  }
  // From the renderer's local space into the bake's: the same, or position and rotation only.
  Matrix4x4 toBake = Matrix4x4::identity();
  if (!useScale) {
    const Transform& t = transform();
    // Undoing the position and then the rotation leaves the scale: on an unparented renderer
    // scaled by 2, local (1, 0, 0) bakes to (2, 0, 0).
    toBake = Matrix4x4::rotate(Quaternion::inverse(t.rotation())) *
             Matrix4x4::translate(-t.position()) * t.localToWorldMatrix();
  }
  computeSkin(*source, bakeSkin_);
  const auto& vertices = source->vertices();
  const auto& normals = source->normals();
  const auto& weights = source->boneWeights();
  std::vector<Vector3> positions(vertices.size());
  std::vector<Vector3> directions(normals.size());

  if (bakeSkin_.empty()) {
    if (useScale) {
      positions = vertices;
      directions = normals;
    } else {
      const Matrix4x4 normalMatrix = toBake.inverse().transpose();
      for (std::size_t i = 0; i < vertices.size(); ++i) {
        positions[i] = toBake.multiplyPoint3x4(vertices[i]);
      }
      for (std::size_t i = 0; i < normals.size(); ++i) {
        directions[i] = normalMatrix.multiplyVector(normals[i]).normalized();
      }
    }
  } else {
    // Normals go through each matrix's inverse transpose, so scaled bones keep them upright.
    const std::size_t count = bakeSkin_.size();
    bakeNormals_.resize(count + 1);
    for (std::size_t b = 0; b < count; ++b) {
      bakeSkin_[b] = toBake * bakeSkin_[b];
      bakeNormals_[b] = bakeSkin_[b].inverse().transpose();
    }
    // Weights on indices without a bind pose leave the vertex where the mesh has it.
    bakeSkin_.push_back(toBake);
    bakeNormals_[count] = toBake.inverse().transpose();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const BoneWeight& w = weights[i];
      Vector3 p = Vector3::zero(), n = Vector3::zero();
      const bool hasNormal = i < normals.size();
      for (int k = 0; k < 4; ++k) {
        const float weight = w.weights[k];
        if (!(weight > 0.0f)) continue;
        // Out-of-range indices are clamped to count, the extra slot: with 3 bind poses, index 7
        // uses slot 3, which holds toBake alone.
        const std::size_t b = std::min(static_cast<std::size_t>(w.bones[k]), count);
        p += bakeSkin_[b].multiplyPoint3x4(vertices[i]) * weight;
        if (hasNormal) n += bakeNormals_[b].multiplyVector(normals[i]) * weight;
      }
      positions[i] = p;
      if (hasNormal) directions[i] = n.normalized();
    }
  }

  // The new positions and normals are already in their own arrays, so target may be the source
  // itself; copying comes first because it would otherwise overwrite them.
  if (&target != source) target.copyFrom(*source);
  target.setBoneWeights({});
  target.setBindposes({});
  target.setVertices(std::move(positions));
  target.setNormals(std::move(directions));
}

}  // namespace engine
