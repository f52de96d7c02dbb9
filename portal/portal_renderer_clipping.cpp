// The near-plane cover: when the rendering camera's near plane reaches through a portal surface,
// the part of the near rectangle beyond the surface is covered by a small mesh showing the
// portal's picture, one per eye.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/bounds.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"

namespace Quendal::Luminarch {

using engine::HideFlags;
using engine::StereoEye;
using engine::Vector3;

namespace {

// A fan around vertex 0 over a pentagon with the boundary 1, 2, 0, 4, 3.
const std::vector<std::uint32_t>& coverIndices() {
  // DrawClippingMesh feeds this list a polygon of three to five points. With fewer than five it
  // repeats a point, so the surplus triangles collapse to zero area and the list never has to
  // change.
  static const std::vector<std::uint32_t> kIndices = {0, 1, 2, 0, 3, 1, 0, 4, 3};
  return kIndices;
}

engine::Mesh& makeCoverMesh(engine::World& world) {
  // The five placeholder vertices are set before the triangles because the index list refers to
  // vertices 0 to 4. Later passes replace only the positions, so the vertex count has to stay at
  // five.
  auto& mesh = world.createAsset<engine::Mesh>();
  mesh.setHideFlags(HideFlags::HideAndDontSave);
  mesh.setVertices(std::vector<Vector3>(5, Vector3::zero()));
  mesh.setTriangles(coverIndices());
  return mesh;
}

engine::SceneObject& makeCoverObject(engine::World& world, const std::string& name,
                                     engine::Mesh& mesh, engine::Material* material,
                                     HideFlags flags) {
  engine::SceneObject& object = world.createObject(name);
  object.setHideFlags(flags);
  object.addComponent<engine::MeshFilter>().setSharedMesh(mesh);
  auto& renderer = object.addComponent<engine::MeshRenderer>();
  renderer.setSharedMaterial(material);
  renderer.setAllowOcclusionWhenDynamic(false);
  return object;
}

engine::Material& makeCoverMaterial(engine::World& world, const char* shaderName) {
  engine::Shader* shader = world.service<engine::Shaders>().find(shaderName);
  auto& material = world.createAsset<engine::Material>(shader);
  material.setHideFlags(HideFlags::DontSave);
  return material;
}

}  // namespace

void PortalRenderer::CreateClippingPlane() {
  // The left mesh stands for the whole set: while it exists nothing is built again. ARCompatible
  // is therefore read for the shader choice and the twins only when the set is first made.
  if (_clippingPlaneMeshLeft) return;
  engine::World& w = world();
  const std::string& name = sceneObject().name();
  const HideFlags hidden = HideFlags::HideAndDontSave | HideFlags::NotEditable;

  engine::Mesh& left = makeCoverMesh(w);
  _clippingPlaneMeshLeft = left;

  engine::Material& material =
      makeCoverMaterial(w, ARCompatible ? "Luminarch/Portals/PortalSurfaceForARAlwaysOnTop"
                                        : "Luminarch/Portals/PortalSurfaceLiteOffsetAlwaysOnTop");
  material.setName("materialForClippingPlane");
  material.setRenderQueue(3001);
  // Both eyes' covers share this one material, which is why UpdateCamera writes the left and the
  // right texture into the same object.
  _clippingPlaneMaterial = material;
  _clippingPlaneLeft =
      makeCoverObject(w, "Clipping Plane for Portals Left " + name, left, &material, hidden);

  engine::Mesh& right = makeCoverMesh(w);
  _clippingPlaneMeshRight = right;
  _clippingPlaneRight =
      makeCoverObject(w, "Clipping Plane for Portals Right " + name, right, &material, hidden);

  // The twins draw the same meshes as the covers with the depth material. Vertices written once
  // per eye serve both objects, and only the transform has to be copied across.
  if (ARCompatible) {
    engine::Material& depth = makeCoverMaterial(w, "Luminarch/Portals/DepthMaskWithOffset");
    _depthMaterial = depth;
    _clippingPlaneLeftForAR = makeCoverObject(w, "Clipping Plane for AR Portals Left " + name, left,
                                              &depth, HideFlags::HideAndDontSave);
    _clippingPlaneRightForAR = makeCoverObject(w, "Clipping Plane for AR Portals Right " + name,
                                               right, &depth, HideFlags::HideAndDontSave);
  }
}

// Moves the camera and enlarges its near plane for a moment, reads the near rectangle's world
// corners into frustumCorners, restores the camera and tests a box around eye and corners against
// the collider's bounds. Both early returns come before any change to the camera and leave
// frustumCorners and _frustumIntersectsWithPortal as they were.
bool PortalRenderer::FrustumIntersectsWithPortal(engine::Camera& renderCamera, Portal& portal,
                                                 Corners& frustumCorners, StereoEye eye,
                                                 bool deep) {
  const PortalTransporter* transporter = portal.PortalTransporter.get();
  const Portal* partner = portal.OtherPortal.get();
  const PortalSurface* surface = portal.PortalSurface.get();
  if (transporter == nullptr || !transporter->MyCollider || partner == nullptr ||
      surface == nullptr)
    return false;

  engine::Transform& cameraTransform = renderCamera.transform();
  const engine::Transform& surfaceTransform = surface->transform();
  const Vector3 n = (-surfaceTransform.forward()).normalized();
  const float s = Vector3::dot(n, cameraTransform.position() - surfaceTransform.position());
  // s is the signed distance in front of the surface. With an eye distance of 0.064 and a near
  // plane of 0.1 the limit is 0.032 + 0.1 + 0.05 = 0.182, so a camera 0.1 behind the surface is
  // still tested and one 0.2 behind is not.
  if (s < -(statics()._IPD * 0.5f + renderCamera.nearClipPlane() + 0.05f)) return false;

  const float savedNear = renderCamera.nearClipPlane();
  const Vector3 savedPosition = cameraTransform.position();
  const float ratio = portal.transform().lossyScale().z / partner->transform().lossyScale().z;
  // Taking the larger of the ratio and its inverse gives the same factor from either side of a
  // scaled pair. Scales of 2 and 1 yield 2 in both directions, and a near plane of 0.1 becomes 0.1
  // * 2 + 0.01 = 0.21.
  const float g = std::max(ratio, 1.0f / ratio);
  renderCamera.setNearClipPlane(savedNear * g + 0.01f);

  if (!deep && stereoApplies()) {
    const float half = statics()._IPD * 0.5f;
    cameraTransform.setPosition(savedPosition +
                                cameraTransform.right() * (eye == StereoEye::Left ? -half : half));
  }

  // The corners sit at the (enlarged) near distance of the pass's rendering camera.
  const engine::Camera* current = _currentRenderCamera.get();
  const engine::Camera& depthCamera = current != nullptr ? *current : renderCamera;
  // Dividing by the camera's scale cancels the scaling that transformPoint applies below: a near
  // distance of 0.21 at scale 2 gives z = 0.105, which comes back as 0.21 in world space. This
  // relies on a uniform scale, as only x is read.
  const float z = depthCamera.nearClipPlane() / depthCamera.transform().lossyScale().x;
  std::array<Vector3, 4> local;
  renderCamera.calculateFrustumCorners(engine::Rect{0, 0, 1, 1}, z, deep ? StereoEye::Mono : eye,
                                       local);
  // DrawClippingMesh treats neighbouring entries, with the last wrapping to the first, as edges of
  // the rectangle, so the order of the corners must be kept.
  for (std::size_t i = 0; i < 4; ++i) frustumCorners[i] = cameraTransform.transformPoint(local[i]);

  // The shifted eye position has to be read before the camera is put back. The small boxes around
  // the eye and each corner give the test some volume, even where the near rectangle is flat along
  // an axis.
  const Vector3 movedPosition = cameraTransform.position();
  engine::Bounds box(movedPosition, Vector3::one() * 0.2f);
  for (const Vector3& corner : frustumCorners)
    box.encapsulate(engine::Bounds(corner, Vector3::one() * 0.05f));

  cameraTransform.setPosition(savedPosition);
  renderCamera.setNearClipPlane(savedNear);

  const engine::Collider* collider = transporter->MyCollider.get();
  // Overlapping bounds do not prove that the near plane crosses the surface. This is a coarse
  // test, and the clipping in DrawClippingMesh decides whether there is anything to cover.
  _frustumIntersectsWithPortal = collider != nullptr && box.intersects(collider->bounds());
  return _frustumIntersectsWithPortal;
}

// Clips the near rectangle against the surface plane and writes the rest into the eye's cover
// mesh; Mono uses the left set. The objects are activated before the polygon is known, so a false
// result can leave them active and the caller must switch them off.
bool PortalRenderer::DrawClippingMesh(engine::Camera& renderCamera, Portal& portal, StereoEye eye) {
  const bool right = eye == StereoEye::Right;
  Corners& corners = right ? _frustumCornersRight : _frustumCornersLeft;
  engine::Mesh* mesh = (right ? _clippingPlaneMeshRight : _clippingPlaneMeshLeft).get();
  engine::SceneObject* cover = (right ? _clippingPlaneRight : _clippingPlaneLeft).get();
  engine::SceneObject* twin = (right ? _clippingPlaneRightForAR : _clippingPlaneLeftForAR).get();

  if (!FrustumIntersectsWithPortal(renderCamera, portal, corners, eye, false)) return false;
  if (cover != nullptr) cover->setActive(true);
  if (twin != nullptr) twin->setActive(true);

  const engine::Transform& surfaceTransform = portal.PortalSurface->transform();
  const Vector3 n = (-surfaceTransform.forward()).normalized();
  const float d = Vector3::dot(n, surfaceTransform.position());
  auto beyond = [&](const Vector3& p) { return Vector3::dot(n, p) < d; };

  // The near rectangle clipped to the part beyond the surface.
  std::array<Vector3, 5> polygon;
  std::size_t count = 0;
  auto append = [&](const Vector3& p) {
    if (count < polygon.size()) polygon[count++] = p;
  };
  for (std::size_t j = 0; j < 4; ++j) {
    const Vector3& cj = corners[j];
    if (beyond(cj)) {
      append(cj);
      continue;
    }
    // A corner in front of the surface is replaced by the cuts on its two edges, the previous edge
    // first, which keeps the polygon in boundary order. With corners 0 and 1 beyond and 2 and 3 in
    // front, the result is corner 0, corner 1, the cut on edge 2-1 and the cut on edge 3-0.
    for (const Vector3* other : {&corners[(j + 3) % 4], &corners[(j + 1) % 4]}) {
      const Vector3 u = (*other - cj).normalized();
      const float along = Vector3::dot(n, u);
      // An edge parallel to the surface has no single crossing, and the division below would blow
      // up.
      if (engine::mathf::approximately(along, 0.0f)) continue;
      const float t = (d - Vector3::dot(n, cj)) / along;
      // u has unit length, so t is a distance from the corner. A corner 0.2 in front with along =
      // -0.8 gives t = 0.25, accepted on an edge of length 1. A crossing outside the edge is
      // dropped, as happens when both ends are in front.
      if (t > 0 && t < Vector3::distance(cj, *other)) append(cj + u * t);
    }
  }
  if (count < 3 || cover == nullptr) return false;

  engine::Transform& coverTransform = cover->transform();
  const engine::Transform& cameraTransform = renderCamera.transform();
  // The cover must be placed before the vertices are converted, because local() inverts this very
  // transform.
  coverTransform.setPositionAndRotation(
      cameraTransform.position() +
          cameraTransform.forward() * (renderCamera.nearClipPlane() + 0.01f),
      cameraTransform.rotation());

  if (mesh != nullptr) {
    std::vector<Vector3> vertices(5);
    auto local = [&](std::size_t k) { return coverTransform.inverseTransformPoint(polygon[k]); };
    // Points 0, 1, 2, 3, 4 go to vertices 1, 2, 0, 4, 3 to match the fan. Four points put point 3
    // in both spare vertices, leaving triangles 2-0-1 and 2-3-0; three points fold the spares onto
    // point 2.
    vertices[1] = local(0);
    vertices[2] = local(1);
    vertices[0] = local(2);
    if (count == 3) {
      vertices[3] = vertices[4] = local(2);
    } else if (count == 4) {
      vertices[3] = vertices[4] = local(3);
    } else {
      vertices[3] = local(4);
      vertices[4] = local(3);
    }
    mesh->setVertices(std::move(vertices));
  }

  if (ARCompatible && twin != nullptr) {
    // The shared vertices are local to the cover, so the twin only lines up at the same position
    // and rotation.
    twin->transform().setPositionAndRotation(coverTransform.position(), coverTransform.rotation());
  }
  return true;
}

}  // namespace Quendal::Luminarch
