// The drawable surface of a portal (a quad facing its local −z). It owns a per-surface copy of
// its material, keeps the plane of the quad, tells the renderer whether a camera can see it at
// all, writes the rendered per-eye textures and the distance fades into its material, and gives
// the portal cameras the bounds they fit their frusta to.
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/plane.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"

namespace engine {
class Material;
class MeshFilter;
class MeshRenderer;
class Texture;
}  // namespace engine

namespace Quendal::Luminarch {

class Portal;
class PortalRenderer;

class PortalSurface : public engine::Component {
 public:
  using Corners = std::array<engine::Vector3, 4>;

  Portal* GetPortal() const;
  engine::Material* MyMaterialInstance() const;

  engine::Ref<engine::Material> Material;
  float maxRenderingDistance = 5;
  bool useColorBlending = true;
  engine::Color BlendColor{0, 0, 0, 1};
  engine::Curve colorBlendingCurve = engine::Curve::linear(0, -99, 1, 99);
  bool useAlbedoAlphaFading = false;
  engine::Curve albedoAlphaFadeCurve = engine::Curve::linear(0, -99, 1, 99);
  bool useRefractionFading = false;
  engine::Curve refractionFadingCurve = engine::Curve::linear(0, -99, 1, 99);
  engine::Ref<engine::Material> CustomSkybox;
  float clippingPlaneOffset = -0.002f;
  bool requireObliqueProjectionMatrix = true;
  float nearDistanceToStartDisablingObliquePM = 0.02f;
  engine::Ref<engine::MeshRenderer> myMeshRenderer;

  engine::Ref<engine::Texture> _currentTexLeft;
  engine::Ref<engine::Texture> _currentTexRight;
  float _currentDistanceBlend = 0;

  bool VisibleFromCamera(const engine::Camera& renderCamera, bool ignoreDistance, float offset,
                         bool ignoreCulling);
  void UpdateMaterial(engine::StereoEye eye, engine::Texture* texture,
                      const PortalRenderer& myRenderer, int depth, float distance);
  void UpdatePositionsInMaterial(const engine::Vector3& position, const engine::Vector3& direction);
  void TurnOffForceEye();
  void ForceLeftEye();
  void EnableTransparancy();
  void DisableTransparancy();

  engine::Vector3 ClosestPointOnBoundsFlattenedToPlane(const engine::Vector3& toPos) const;
  // Fits the portal camera's window to the part of the surface the camera sees; the result is the
  // surface's own buffer, rewritten by every call.
  Corners& ShrinkPointsToBounds(const engine::Camera& reflectionCamera, float offset, bool debug);
  Corners GetPortalBounds(const engine::Camera& reflectionCamera, float offset) const;

  static engine::Vector3 RotatePointAroundPivot(const engine::Vector3& point,
                                                const engine::Vector3& pivotPosition,
                                                const engine::Quaternion& rotation);
  static engine::Vector3 ScaleAroundPivot(const engine::Vector3& target,
                                          const engine::Vector3& pivot,
                                          const engine::Vector3& newScale);
  static engine::Rect CreateRectFromPoints(const std::array<engine::Vector2, 4>& points);
  static bool RectIntersects(const engine::Rect& r1, const engine::Rect& r2, engine::Rect& area);

  const engine::Plane& plane() const { return _plane; }
  bool tooFar() const { return _wasToFar; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  bool GetFustrumBoundsOnPlane(const engine::Camera& reflectionCamera, float surfaceDist,
                               Corners& positionsOnPlane) const;
  bool ProjectPointOnPlane(const engine::Vector3& origin, const engine::Vector3& target,
                           engine::Vector3& posOnPlane, float offset) const;
  void writeEndValues();
  void refreshPlane();

  engine::Ref<Portal> _portal;
  engine::Ref<engine::MeshFilter> _myMeshFilter;
  engine::Plane _plane;
  engine::Ref<engine::Material> _material;
  engine::Ref<engine::Material> _myMaterialInstance;
  bool _wasToFar = false;
  Corners _portalBounds{};
  Corners _shrinkToVectorArray{};
};

}  // namespace Quendal::Luminarch
