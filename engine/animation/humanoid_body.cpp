/*
 * Turns the current pose of an animator's bones into one skinned mesh made of closed, overlapping
 * capsules. createHumanoidBodyMesh lists a Part for each stretch of the body whose bones exist,
 * Builder::add appends the rings, weights and triangles of each Part to shared arrays, and the
 * arrays then move into the mesh together with the bind poses. Joint positions come from the
 * skeleton while thicknesses are fractions of the height, so the two must describe the same
 * figure. Parts are not welded: limbs look joined because they overlap and carry the same
 * half-and-half weights at the joint they share.
 */
#include "engine/animation/humanoid_body.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/mesh.h"

namespace engine {

namespace {

// Marks a blend that is not there. Its weight is then zero, and weightOf drops zero weights, so
// this index never lands in a vertex.
constexpr HumanBodyBones kNone = HumanBodyBones::LastBone;
constexpr int kCapSteps = 4;  // rings from a cap's pole to where the cylinder starts

// One capsule of the body, in mesh space.
struct Part {
  HumanBodyBones bone = HumanBodyBones::Hips;
  Vector3 from, to;
  float radius = 0;                   // across the width
  float depth = 1;                    // front-to-back radius over the width radius
  Vector3 widthHint;                  // the direction the width lies along
  HumanBodyBones startBlend = kNone;  // shares the vertices near startJoint with this bone
  Vector3 startJoint;
  HumanBodyBones endBlend = kNone;  // and those near endJoint with this one
  Vector3 endJoint;
};

Part makePart(HumanBodyBones bone, Vector3 from, Vector3 to, float radius, float depth = 1,
              Vector3 widthHint = Vector3::right()) {
  Part p;
  p.bone = bone;
  p.from = from;
  p.to = to;
  p.radius = radius;
  p.depth = depth;
  p.widthHint = widthHint;
  return p;
}

// Gathers all parts into one vertex, weight and index list. vertices and weights grow in step, one
// weight for each vertex, and the indices count from the start of the whole list.
struct Builder {
  std::vector<Vector3> vertices;
  std::vector<BoneWeight> weights;
  std::vector<std::uint32_t> triangles;
  int segments = 12;

  void add(const Part& p);
};

// Expects a unit vector. When n is nearly vertical its cross product with up vanishes, so right
// takes over.
Vector3 perpendicularTo(Vector3 n) {
  Vector3 p = Vector3::cross(n, Vector3::up());
  if (p.sqrMagnitude() < 1e-6f) p = Vector3::cross(n, Vector3::right());
  return p.normalized();
}

// Packs up to three influences, heaviest first, without gaps. At a joint the weights 0.5, 0.5 and
// 0 give two filled slots.
BoneWeight weightOf(HumanBodyBones own, float ownWeight, HumanBodyBones a, float wa,
                    HumanBodyBones b, float wb) {
  std::pair<float, int> entries[3] = {
      {ownWeight, boneIndex(own)}, {wa, boneIndex(a)}, {wb, boneIndex(b)}};
  std::sort(std::begin(entries), std::end(entries),
            [](const auto& x, const auto& y) { return x.first > y.first; });
  BoneWeight w;
  int slot = 0;
  for (const auto& [weight, bone] : entries) {
    if (weight <= 0) continue;
    w.bones[static_cast<std::size_t>(slot)] = bone;
    w.weights[static_cast<std::size_t>(slot)] = weight;
    ++slot;
  }
  return w;
}

void Builder::add(const Part& p) {
  Vector3 axis = p.to - p.from;
  const float length = axis.magnitude();
  // A part without length still gets an axis, and comes out as a ball around its single point.
  axis = length > 1e-6f ? axis / length : Vector3::up();
  // Only the portion of the hint across the axis counts. A hint along the axis leaves nothing, and
  // any perpendicular then serves.
  Vector3 u = Vector3::projectOnPlane(p.widthHint, axis).normalized();
  if (u == Vector3::zero()) u = perpendicularTo(axis);
  const Vector3 v = Vector3::cross(axis, u);
  // Must be above zero: the ring spacing and the blend band are both divided by it.
  const float r = p.radius;

  // Blending: half the width of the band around a joint over which a vertex passes from one
  // bone to the next; at the joint itself both bones hold half.
  const float band = std::min(0.8f * r, 0.475f * std::max(length, r));
  const float startX = Vector3::dot(p.startJoint - p.from, axis);
  const float endX = Vector3::dot(p.endJoint - p.from, axis);
  auto weigh = [&](float x) {
    // Falls from 1 at one band before the joint to 0 at one band after it; the end blend below
    // rises the same way. The start pole lies a full radius before `from`, so with the joint at
    // `from` it belongs wholly to the neighbour.
    float ws = p.startBlend != kNone ? mathf::clamp01(0.5f - (x - startX) / (2 * band)) : 0.0f;
    float we = p.endBlend != kNone ? mathf::clamp01(0.5f + (x - endX) / (2 * band)) : 0.0f;
    // Keeps the bone's own share from going below zero, so the three weights add up to 1.
    if (ws + we > 1) {
      const float scale = 1 / (ws + we);
      ws *= scale;
      we *= scale;
    }
    return weightOf(p.bone, 1 - ws - we, p.startBlend, ws, p.endBlend, we);
  };
  // The cross-section is an ellipse: ringRadius along u, ringRadius times depth along v.
  auto point = [&](float x, float ringRadius, float angle) {
    return p.from + axis * x + u * (std::cos(angle) * ringRadius) +
           v * (std::sin(angle) * ringRadius * p.depth);
  };

  // Rings along the axis: the start cap, the cylinder (rings close enough to bend smoothly in
  // the blend bands), the end cap. Each cap closes on one pole vertex.
  struct Ring {
    float x, radius;
  };
  std::vector<Ring> rings;
  // The angles are -67.5, -45 and -22.5 degrees. The pole at -90 is a vertex of its own, and the
  // ring at 0 is the cylinder's first, so neither is made here.
  for (int k = 1; k < kCapSteps; ++k) {
    const float phi = -0.5f * kPi + 0.5f * kPi * static_cast<float>(k) / kCapSteps;
    rings.push_back({r * std::sin(phi), r * std::cos(phi)});
  }
  // Rings lie at most 0.4 r apart: a length of 5 r gives ceil(12.5) = 13 steps and 14 rings. A
  // part without length gets one step, two rings in the same place.
  const int cylinderSteps = std::max(1, static_cast<int>(std::ceil(length / (0.4f * r))));
  for (int j = 0; j <= cylinderSteps; ++j) {
    rings.push_back({length * static_cast<float>(j) / static_cast<float>(cylinderSteps), r});
  }
  for (int k = 1; k < kCapSteps; ++k) {
    const float phi = 0.5f * kPi * static_cast<float>(k) / kCapSteps;
    rings.push_back({length + r * std::sin(phi), r * std::cos(phi)});
  }

  // Layout from here: start pole, rings of n vertices each, end pole. With 20 rings of 12 the end
  // pole is base + 241. The index arithmetic below depends on this order.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  const auto n = static_cast<std::uint32_t>(segments);
  vertices.push_back(p.from - axis * r);
  weights.push_back(weigh(-r));
  for (const Ring& ring : rings) {
    for (int s = 0; s < segments; ++s) {
      const float angle = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      vertices.push_back(point(ring.x, ring.radius, angle));
      weights.push_back(weigh(ring.x));
    }
  }
  vertices.push_back(p.to + axis * r);
  weights.push_back(weigh(length + r));
  const std::uint32_t firstRing = base + 1;
  const auto ringCount = static_cast<std::uint32_t>(rings.size());
  const std::uint32_t top = firstRing + ringCount * n;

  // Kept apart from `triangles` so that the winding pass touches this part alone.
  std::vector<std::uint32_t> faces;
  for (std::uint32_t s = 0; s < n; ++s) {
    // The last column wraps to the first, so the ring closes without doubled vertices.
    const std::uint32_t next = (s + 1) % n;
    faces.insert(faces.end(), {base, firstRing + s, firstRing + next});
    for (std::uint32_t ring = 0; ring + 1 < ringCount; ++ring) {
      const std::uint32_t a = firstRing + ring * n + s, b = firstRing + ring * n + next;
      faces.insert(faces.end(), {a, a + n, b, b, a + n, b + n});
    }
    const std::uint32_t last = firstRing + (ringCount - 1) * n;
    faces.insert(faces.end(), {last + s, top, last + next});
  }
  // Wind every face so that cross(b − a, c − a) points away from the axis, as the engine's
  // other meshes are wound.
  for (std::size_t i = 0; i < faces.size(); i += 3) {
    const Vector3 a = vertices[faces[i]], b = vertices[faces[i + 1]], c = vertices[faces[i + 2]];
    const Vector3 centre = (a + b + c) / 3.0f;
    // Clamping to the segment makes `outward` lean along the axis on the caps, which is what
    // orients the triangles around the poles.
    const float along = mathf::clamp(Vector3::dot(centre - p.from, axis), 0.0f, length);
    const Vector3 outward = centre - (p.from + axis * along);
    if (Vector3::dot(Vector3::cross(b - a, c - a), outward) < 0)
      std::swap(faces[i + 1], faces[i + 2]);
  }
  triangles.insert(triangles.end(), faces.begin(), faces.end());
}

}  // namespace

Mesh& createHumanoidBodyMesh(World& world, const Animator& skeleton, const Transform& meshSpace,
                             float height, int segments) {
  using B = HumanBodyBones;
  const float h = height;
  auto has = [&](B bone) { return skeleton.getBoneTransform(bone) != nullptr; };
  // Dereferences the bone, so call it only after has() has said yes.
  auto at = [&](B bone) {
    return meshSpace.inverseTransformPoint(skeleton.getBoneTransform(bone)->position());
  };
  const Vector3 up = Vector3::up(), forward = Vector3::forward();

  std::vector<Part> parts;
  // Adds a capsule from joint to joint, or nothing if either bone is absent. The upper arm ends
  // half on the lower arm and the lower arm starts half on the upper arm, so both surfaces follow
  // the elbow together.
  auto limb = [&](B bone, B child, float radius, B startBlend) {
    if (!has(bone) || !has(child)) return;
    Part p = makePart(bone, at(bone), at(child), radius * h);
    if (has(startBlend)) {
      p.startBlend = startBlend;
      p.startJoint = p.from;
    }
    p.endBlend = child;
    p.endJoint = p.to;
    parts.push_back(p);
  };

  // Torso, neck and head.
  if (has(B::Hips) && has(B::Spine)) {
    Part pelvis = makePart(B::Hips, at(B::Hips) - up * (0.05f * h), at(B::Spine), 0.085f * h, 0.7f);
    pelvis.endBlend = B::Spine;
    pelvis.endJoint = at(B::Spine);
    parts.push_back(pelvis);
  }
  limb(B::Spine, B::Chest, 0.08f, B::Hips);
  // limb takes no depth, so the spine is flattened afterwards. The bone check matters: if limb
  // added nothing, the last part would be the pelvis.
  if (!parts.empty() && parts.back().bone == B::Spine) parts.back().depth = 0.65f;
  if (has(B::Chest) && has(B::Neck)) {
    const Vector3 chest = at(B::Chest), neck = at(B::Neck);
    // Stops 40% of the way up because the wide round cap carries on above it. The blend is still
    // measured from the neck joint itself, beyond the capsule's end.
    Part p = makePart(B::Chest, chest, chest + (neck - chest) * 0.4f, 0.095f * h, 0.6f);
    if (has(B::Spine)) {
      p.startBlend = B::Spine;
      p.startJoint = chest;
    }
    p.endBlend = B::Neck;
    p.endJoint = neck;
    parts.push_back(p);
  }
  limb(B::Neck, B::Head, 0.032f, B::Chest);
  if (has(B::Head)) {
    const Vector3 head = at(B::Head);
    const Vector3 face = forward * (0.01f * h);
    // The head joint lies 0.045 h below this capsule's start and the band is 0.475 * 0.06 h =
    // 0.0285 h. The lowest vertex, 0.06 h below the start, therefore takes 0.5 + 0.015 / 0.057,
    // about 0.76, from the neck.
    Part p = makePart(B::Head, head + up * (0.045f * h) + face, head + up * (0.07f * h) + face,
                      0.06f * h);
    if (has(B::Neck)) {
      p.startBlend = B::Neck;
      p.startJoint = head;
    }
    parts.push_back(p);
  }

  // Arms and hands.
  for (const bool left : {true, false}) {
    const B shoulder = left ? B::LeftShoulder : B::RightShoulder;
    const B upperArm = left ? B::LeftUpperArm : B::RightUpperArm;
    const B lowerArm = left ? B::LeftLowerArm : B::RightLowerArm;
    const B hand = left ? B::LeftHand : B::RightHand;
    limb(shoulder, upperArm, 0.04f, B::Chest);
    limb(upperArm, lowerArm, 0.035f, shoulder);
    limb(lowerArm, hand, 0.03f, upperArm);
    // The palm takes its direction from the forearm, so it needs both joints.
    if (!has(hand) || !has(lowerArm)) continue;
    const Vector3 wrist = at(hand);
    const Vector3 along = (wrist - at(lowerArm)).normalized();
    // Palms face the body, thumbs forward.
    Vector3 width = Vector3::projectOnPlane(forward, along).normalized();
    if (width == Vector3::zero()) width = perpendicularTo(along);
    const float palmRadius = 0.026f * h;
    Part palm = makePart(hand, wrist + along * (0.01f * h), wrist + along * (0.05f * h), palmRadius,
                         0.45f, width);
    palm.startBlend = lowerArm;
    palm.startJoint = wrist;
    parts.push_back(palm);
    const float lengths[4] = {0.04f, 0.045f, 0.043f, 0.035f};
    for (int f = 0; f < 4; ++f) {
      // Offsets run 0.75, 0.25, -0.25 and -0.75 palm radii, from the thumb's side across;
      // `lengths` is in the same order.
      const float offset = (0.75f - 0.5f * static_cast<float>(f)) * palmRadius;
      // Each finger starts inside the palm's rounded end, which hides its base. Fingers and thumb
      // have no blend and move rigidly with the hand.
      const Vector3 base = palm.to + width * offset + along * (0.25f * palmRadius);
      parts.push_back(makePart(hand, base, base + along * (lengths[f] * h), 0.0085f * h, 1, width));
    }
    const Vector3 thumbBase = wrist + along * (0.02f * h) + width * (0.8f * palmRadius);
    const Vector3 thumbDir = (along + width * 0.9f).normalized();
    parts.push_back(
        makePart(hand, thumbBase, thumbBase + thumbDir * (0.035f * h), 0.01f * h, 1, width));
  }

  // Legs and feet.
  for (const bool left : {true, false}) {
    const B upperLeg = left ? B::LeftUpperLeg : B::RightUpperLeg;
    const B lowerLeg = left ? B::LeftLowerLeg : B::RightLowerLeg;
    const B foot = left ? B::LeftFoot : B::RightFoot;
    const B toes = left ? B::LeftToes : B::RightToes;
    limb(upperLeg, lowerLeg, 0.052f, B::Hips);
    limb(lowerLeg, foot, 0.038f, upperLeg);
    limb(foot, toes, 0.026f, lowerLeg);
    if (!has(toes) || !has(foot)) continue;
    const Vector3 ball = at(toes);
    // Levelled, because the line from ankle to ball slopes down and the toes should lie flat. Toes
    // straight below the foot leave no direction, hence the fallback.
    Vector3 ahead = Vector3::projectOnPlane(ball - at(foot), up).normalized();
    if (ahead == Vector3::zero()) ahead = forward;
    Part p = makePart(toes, ball, ball + ahead * (0.04f * h), 0.022f * h);
    p.startBlend = foot;
    p.startJoint = ball;
    parts.push_back(p);
  }

  Builder builder;
  // Fewer than three points around cannot enclose a volume.
  builder.segments = std::max(3, segments);
  for (const Part& p : parts) builder.add(p);

  // One entry for every bone index, present or not, so that the indices in the weights address
  // this array directly.
  std::vector<Matrix4x4> bindposes(static_cast<std::size_t>(kHumanBoneCount));
  for (int i = 0; i < kHumanBoneCount; ++i) {
    if (const Transform* bone = skeleton.getBoneTransform(static_cast<B>(i))) {
      // Takes a vertex from mesh space to world space and on into the bone's space. While the
      // bones have not moved, skinning undoes this exactly and the mesh keeps its built shape.
      bindposes[static_cast<std::size_t>(i)] =
          bone->worldToLocalMatrix() * meshSpace.localToWorldMatrix();
    }
  }

  Mesh& mesh = world.createAsset<Mesh>();
  mesh.setName("HumanoidBody");
  // 16-bit indices cannot reach this many vertices. The count has to be read before the vertices
  // are moved out below.
  if (builder.vertices.size() > static_cast<std::size_t>(MeshGeometry::kMaxUInt16Vertices)) {
    mesh.setIndexFormat(MeshGeometry::IndexFormat::UInt32);
  }
  mesh.setVertices(std::move(builder.vertices));
  mesh.setTriangles(std::move(builder.triangles));
  // Normals are worked out from the positions and triangles, so both must be set by now.
  mesh.recalculateNormals();
  mesh.setBoneWeights(std::move(builder.weights));
  mesh.setBindposes(std::move(bindposes));
  return mesh;
}

}  // namespace engine
