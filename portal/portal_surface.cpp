/*
 * Manages a portal quad's material, visibility and fitted window corners. Enabling it swaps the
 * renderer to a private material copy and computes the plane, which update() then refreshes for
 * the distance, projection and fitting methods. VisibleFromCamera decides whether a camera can see
 * the surface, and UpdateMaterial later writes textures and fades into the copy; both use
 * writeEndValues once the surface is out of reach. ShrinkPointsToBounds intersects the camera's
 * footprint on the plane with the quad, working in the quad's unrotated frame. Disabling destroys
 * the copy and puts the original material back.
 */
#include "portal/portal_surface.h"

#include <limits>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/frustum.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_utils.h"
#include "xr/runtime.h"

namespace Quendal::Luminarch {

using engine::Vector2;
using engine::Vector3;

namespace {
// Metres; far below anything a camera could tell apart.
constexpr float kNearPlaneTolerance = 1e-4f;
}  // namespace

Portal* PortalSurface::GetPortal() const { return _portal.get(); }
engine::Material* PortalSurface::MyMaterialInstance() const { return _myMaterialInstance.get(); }

void PortalSurface::onEnable() {
  _portal = getComponentInParent<Portal>();
  // A missing Portal only logs a warning; the material and plane are still set up, and GetPortal()
  // then returns null.
  if (!_portal) {
    world().logger().warning(
        PortalUtils::Colorize("[PORTALS] ", PortalUtils::DebugColors::Warn, true) +
        sceneObject().name() + " a PortalSurface needs to be a child gameObject of a Portal");
  }
  if (!myMeshRenderer) myMeshRenderer = getComponent<engine::MeshRenderer>();
  if (!_myMeshFilter) _myMeshFilter = getComponent<engine::MeshFilter>();
  _wasToFar = false;

  engine::MeshRenderer* renderer = myMeshRenderer.get();
  // The original is remembered before the renderer is switched to the copy. onDisable restores it
  // from here, and a later enable copies the original again rather than a destroyed copy.
  if (!Material && renderer) Material = renderer->sharedMaterial();
  if (renderer && Material) {
    // Each surface needs its own copy, because textures and fade values are written into it and
    // surfaces sharing one material would overwrite each other.
    auto& copy = world().createAsset<engine::Material>(*Material);
    copy.setName(copy.name() + " (for " + sceneObject().name() + ")");
    _material = copy;
    _myMaterialInstance = copy;
    copy.setColor("_FadeColor", BlendColor);
    renderer->setSharedMaterial(copy);
  }
  if (engine::Material* m = _material.get(); m && m->hasProperty("_FadeColorBlend")) {
    _currentDistanceBlend = m->getFloat("_FadeColorBlend");
  }
  // Computed here too, so that the plane is valid for callers that come before the first update().
  refreshPlane();
}

void PortalSurface::onDisable() {
  // Only the private copy may be destroyed; the comparison keeps the original asset alive should
  // both references name the same material.
  if (engine::Material* m = _material.get(); m && m != Material.get()) world().destroyImmediate(*m);
  _material.reset();
  _myMaterialInstance.reset();
  if (engine::MeshRenderer* renderer = myMeshRenderer.get()) renderer->setSharedMaterial(Material);
}

void PortalSurface::update() { refreshPlane(); }

void PortalSurface::refreshPlane() {
  // The plane satisfies dot(normal, x) + distance = 0 with the normal on the viewing side. A
  // surface at (0,0,3) with forward (0,0,1) gets normal (0,0,-1) and distance 3, so the point
  // (0,0,1) gives -1 + 3 = 2, in front.
  const Vector3 n = (-transform().forward()).normalized();
  _plane.normal = n;
  _plane.distance = -Vector3::dot(n, transform().position());
}

// Writes each enabled fade at curve position 1, which is where UpdateMaterial arrives when the
// distance equals maxRenderingDistance. _material is not checked here, so callers must have done
// so.
void PortalSurface::writeEndValues() {
  engine::Material* m = _material.get();
  if (useColorBlending && m->hasProperty("_FadeColorBlend")) {
    m->setFloat("_FadeColorBlend", colorBlendingCurve.evaluate(1));
  }
  if (useAlbedoAlphaFading && m->hasProperty("_AlbedoAlpha")) {
    m->setFloat("_AlbedoAlpha", albedoAlphaFadeCurve.evaluate(1));
  }
  if (useRefractionFading && m->hasProperty("_refraction")) {
    m->setFloat("_refraction", refractionFadingCurve.evaluate(1));
  }
}

// Runs the cheap rejections first and the frustum test last. With ignoreDistance false it also has
// side effects: it updates _wasToFar and may write the end values into the material.
bool PortalSurface::VisibleFromCamera(const engine::Camera& renderCamera, bool ignoreDistance,
                                      float offset, bool ignoreCulling) {
  engine::MeshRenderer* renderer = myMeshRenderer.get();
  if (!enabled() || !renderer || !_material || !sceneObject().activeInHierarchy()) return false;
  if (!ignoreCulling && !renderer->isVisible()) return false;

  const Vector3 cameraPosition = renderCamera.transform().position();
  // Positive in front of the surface. A camera 0.03 behind it is still accepted with an offset of
  // 0.05, but rejected with 0.
  const float side = Vector3::dot(cameraPosition - transform().position(), -transform().forward());
  if (side < -offset) return false;

  if (!ignoreDistance) {
    const float dist =
        (ClosestPointOnBoundsFlattenedToPlane(cameraPosition) - cameraPosition).magnitude();
    if (dist > maxRenderingDistance) {
      // The end values are written once, on the change from near to far. Coming back into range
      // clears the flag, so the next departure writes them again.
      if (_wasToFar) return false;
      _wasToFar = true;
      writeEndValues();
      return false;
    }
    _wasToFar = false;
  }

  // The camera's own frustum, not a culling matrix a portal view may have set on it.
  std::array<engine::Plane, 6> planes;
  // Projection times view yields planes in world space, the space of the renderer bounds tested
  // below.
  engine::FrustumPlanes::fromMatrix(
      renderCamera.projectionMatrix() * renderCamera.worldToCameraMatrix(), planes);
  // The near plane moved back by `offset`, and by a hair more: a camera whose near plane reaches
  // through the surface gets an offset that puts the moved plane exactly on the surface, where
  // rounding would otherwise drop a surface seen straight on.
  engine::Plane& nearPlane = planes[engine::FrustumPlanes::kNear];
  // The dot product supplies the sign, so the plane moves backwards whether its normal points
  // along the view or against it.
  nearPlane.distance += (offset + kNearPlaneTolerance) *
                        Vector3::dot(renderCamera.transform().forward(), nearPlane.normal);
  return engine::testPlanesAABB(planes, renderer->bounds());
}

void PortalSurface::UpdateMaterial(engine::StereoEye eye, engine::Texture* texture,
                                   const PortalRenderer& myRenderer, int depth, float distance) {
  engine::Material* m = _material.get();
  if (!myMeshRenderer || !m) return;
  const float maxDistance = maxRenderingDistance;
  // At the last level there is no deeper view to show, so the surface gets its end-of-fade look
  // and its textures stay as they were.
  if (depth >= myRenderer.recursions + 1) {
    writeEndValues();
    return;
  }
  if (m->hasProperty("_ForceEye")) m->setInt("_ForceEye", eye == engine::StereoEye::Left ? 0 : 1);
  // The right texture is written only while an XR runtime reports stereo. A null texture leaves
  // the previous one in place for either eye.
  if (eye == engine::StereoEye::Right) {
    const auto* runtime = world().findService<xr::Runtime>();
    if (runtime && runtime->stereoEnabled() && m->hasProperty("_TexRight") && texture) {
      m->setTexture("_TexRight", texture);
      _currentTexRight = texture;
    }
  } else if (eye == engine::StereoEye::Left) {
    if (m->hasProperty("_TexLeft") && texture) {
      m->setTexture("_TexLeft", texture);
      _currentTexLeft = texture;
    }
  }
  EnableTransparancy();
  // A depth of -1 updates the textures but leaves the fades untouched.
  if (depth == -1) return;

  // Fades follow the fraction of the allowed distance: 2.5 of 5 evaluates the curves at 0.5. The
  // distance is supplied by the caller and is not measured here.
  const float t = distance / maxDistance;
  if (useColorBlending && m->hasProperty("_FadeColorBlend")) {
    _currentDistanceBlend = colorBlendingCurve.evaluate(t);
    m->setFloat("_FadeColorBlend", _currentDistanceBlend);
  }
  if (useRefractionFading && m->hasProperty("_refraction")) {
    m->setFloat("_refraction", refractionFadingCurve.evaluate(t));
  }
  if (useAlbedoAlphaFading && m->hasProperty("_AlbedoAlpha")) {
    m->setFloat("_AlbedoAlpha", albedoAlphaFadeCurve.evaluate(t));
  }
}

void PortalSurface::UpdatePositionsInMaterial(const Vector3& position, const Vector3& direction) {
  engine::Material* m = _material.get();
  if (!m || !m->hasProperty("_WorldPos")) return;
  m->setVector("_WorldPos", {position.x, position.y, position.z, 0});
  m->setVector("_WorldDir", {direction.x, direction.y, direction.z, 0});
}

void PortalSurface::TurnOffForceEye() {
  if (engine::Material* m = _material.get(); m && m->hasProperty("_ForceEye"))
    m->setInt("_ForceEye", -1);
}

void PortalSurface::ForceLeftEye() {
  if (engine::Material* m = _material.get(); m && m->hasProperty("_ForceEye"))
    m->setInt("_ForceEye", 0);
}

void PortalSurface::EnableTransparancy() {
  if (engine::Material* m = _material.get()) m->setInt("_useTransparency", 1);
}

void PortalSurface::DisableTransparancy() {
  if (engine::Material* m = _material.get()) m->setInt("_useTransparency", 0);
}

// The world bounds of a tilted quad are a box that sticks out of its plane, so the closest box
// point is dropped onto the plane: with normal (0,0,-1) and distance 3, (1,0,2.5) becomes (1,0,3).
// The renderer must exist; VisibleFromCamera rejects surfaces without one.
Vector3 PortalSurface::ClosestPointOnBoundsFlattenedToPlane(const Vector3& toPos) const {
  const Vector3 q = myMeshRenderer->bounds().closestPoint(toPos);
  const Vector3& n = _plane.normal;
  return q - n * (Vector3::dot(n, q) + _plane.distance);
}

PortalSurface::Corners PortalSurface::GetPortalBounds(const engine::Camera& /*reflectionCamera*/,
                                                      float /*offset*/) const {
  engine::Bounds local;
  if (const engine::MeshFilter* filter = _myMeshFilter.get(); filter && filter->sharedMesh()) {
    local = filter->sharedMesh()->bounds();
  }
  const Vector3 m = local.min();
  const Vector3 M = local.max();
  // The order is low x/low y, high x/low y, low x/high y, high x/high y. ShrinkPointsToBounds
  // keeps it, and PortalRenderer relies on it when it takes corners 0, 1 and 2 as an origin and
  // two edges.
  const Corners corners{Vector3{m.x, m.y, m.z}, Vector3{M.x, m.y, m.z}, Vector3{m.x, M.y, m.z},
                        Vector3{M.x, M.y, M.z}};
  const Vector3 position = transform().position();
  const engine::Quaternion rotation = transform().rotation();
  const Vector3 scale = transform().lossyScale();
  Corners world;
  for (std::size_t i = 0; i < 4; ++i)
    world[i] = position + rotation * Vector3::scale(scale, corners[i]);
  return world;
}

// Casts a ray from origin through target. From (0,0,1) along +z onto a plane with normal (0,0,-1)
// and distance 3, a is -1 and e is (1 - 3) / -1 = 2, so the hit is (0,0,3). A parallel ray or a
// plane behind the origin returns false and leaves posOnPlane unchanged.
bool PortalSurface::ProjectPointOnPlane(const Vector3& origin, const Vector3& target,
                                        Vector3& posOnPlane, float /*offset*/) const {
  const Vector3 direction = (target - origin).normalized();
  const float a = Vector3::dot(direction, _plane.normal);
  if (engine::mathf::approximately(a, 0.0f)) return false;
  const float e = (-Vector3::dot(origin, _plane.normal) - _plane.distance) / a;
  if (!(e > 0)) return false;
  posOnPlane = origin + direction * e;
  return true;
}

bool PortalSurface::GetFustrumBoundsOnPlane(const engine::Camera& reflectionCamera,
                                            float /*surfaceDist*/,
                                            Corners& positionsOnPlane) const {
  std::array<Vector3, 4> corners;
  // The corners come back in camera space at distance 1; they only give directions, so any
  // positive distance would produce the same rays.
  reflectionCamera.calculateFrustumCorners(engine::Rect{0, 0, 1, 1}, 1.0f, engine::StereoEye::Mono,
                                           corners);
  const engine::Transform& cam = reflectionCamera.transform();
  const Vector3 origin = cam.position();
  bool allHit = true;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vector3 corner = cam.transformPoint(corners[i]);
    if (!ProjectPointOnPlane(origin, corner, positionsOnPlane[i], 0)) {
      // A ray that misses the plane still needs a corner, so a point 25 times as far along it is
      // dropped perpendicularly onto the plane. That keeps the footprint wide on the side where
      // the view runs off.
      const Vector3 far = origin + (corner - origin) * 25.0f;
      positionsOnPlane[i] =
          far - _plane.normal * (Vector3::dot(_plane.normal, far) + _plane.distance);
      allHit = false;
    }
  }
  return allHit;
}

engine::Rect PortalSurface::CreateRectFromPoints(const std::array<Vector2, 4>& points) {
  float minX = std::numeric_limits<float>::max();
  float minY = std::numeric_limits<float>::max();
  // lowest() is needed because numeric_limits<float>::min() is the smallest positive value and
  // would be wrong for points with negative coordinates.
  float maxX = std::numeric_limits<float>::lowest();
  float maxY = std::numeric_limits<float>::lowest();
  for (const Vector2& p : points) {
    if (p.x < minX) minX = p.x;
    if (p.y < minY) minY = p.y;
    if (p.x > maxX) maxX = p.x;
    if (p.y > maxY) maxY = p.y;
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

bool PortalSurface::RectIntersects(const engine::Rect& r1, const engine::Rect& r2,
                                   engine::Rect& area) {
  // The output is cleared before the inputs are read, so area must not be the same object as r1 or
  // r2. It stays zero when the function returns false.
  area = {0, 0, 0, 0};
  const float r1Right = r1.x + r1.width;
  const float r2Right = r2.x + r2.width;
  const float r1Top = r1.y + r1.height;
  const float r2Top = r2.y + r2.height;
  // Strict comparisons mean that rectangles which merely touch do not intersect. Spans 0 to 2 and
  // 1 to 4 overlap from 1 with width 1.
  if (!(r1.x < r2Right && r2.x < r1Right && r2.y < r1Top && r1.y < r2Top)) return false;
  area.x = std::max(r1.x, r2.x);
  area.y = std::max(r1.y, r2.y);
  area.width = std::max(std::min(r1Right, r2Right) - area.x, 0.0f);
  area.height = std::max(std::min(r1Top, r2Top) - area.y, 0.0f);
  return true;
}

Vector3 PortalSurface::RotatePointAroundPivot(const Vector3& point, const Vector3& pivotPosition,
                                              const engine::Quaternion& rotation) {
  return pivotPosition + rotation * (point - pivotPosition);
}

Vector3 PortalSurface::ScaleAroundPivot(const Vector3& target, const Vector3& pivot,
                                        const Vector3& newScale) {
  return pivot + Vector3::scale(newScale, target - pivot);
}

PortalSurface::Corners& PortalSurface::ShrinkPointsToBounds(const engine::Camera& reflectionCamera,
                                                            float offset, bool /*debug*/) {
  _portalBounds = GetPortalBounds(reflectionCamera, offset);
  Corners f{};
  (void)GetFustrumBoundsOnPlane(reflectionCamera, offset, f);

  const Vector3 pivot = transform().position();
  const engine::Quaternion rotation = transform().rotation();
  const engine::Quaternion unrotate = engine::Quaternion::inverse(rotation);
  std::array<Vector2, 4> frustum2d;
  std::array<Vector2, 4> bounds2d;
  for (std::size_t i = 0; i < 4; ++i) {
    // Saved before rotation, so the full quad corners are what the caller gets if the footprint
    // and the quad do not overlap.
    _shrinkToVectorArray[i] = _portalBounds[i];
    // Undoing the surface rotation around its own position makes the plane one of constant z, so
    // the fitting reduces to intersecting two axis-aligned rectangles in x and y.
    f[i] = RotatePointAroundPivot(f[i], pivot, unrotate);
    _portalBounds[i] = RotatePointAroundPivot(_portalBounds[i], pivot, unrotate);
    frustum2d[i] = {f[i].x, f[i].y};
    bounds2d[i] = {_portalBounds[i].x, _portalBounds[i].y};
  }
  const engine::Rect a = CreateRectFromPoints(frustum2d);
  const engine::Rect b = CreateRectFromPoints(bounds2d);
  engine::Rect area;
  if (!RectIntersects(a, b, area)) return _shrinkToVectorArray;

  // All footprint corners lie on the surface plane and share this z after the rotation, so any one
  // of them would serve.
  const float z = f[0].z;
  const Vector3 camera = reflectionCamera.transform().position();
  const Corners fitted{Vector3{area.x, area.y, z}, Vector3{area.x + area.width, area.y, z},
                       Vector3{area.x, area.y + area.height, z},
                       Vector3{area.x + area.width, area.y + area.height, z}};
  for (std::size_t i = 0; i < 4; ++i) {
    Vector3 p = RotatePointAroundPivot(fitted[i], pivot, rotation);
    // Moves each corner 2.5% farther along its line of sight, so a corner 2 away ends up 2.05 away
    // while still appearing at the same place to this camera.
    p = p + (p - camera) * 0.025f;
    _shrinkToVectorArray[i] = p;
  }
  return _shrinkToVectorArray;
}

}  // namespace Quendal::Luminarch
