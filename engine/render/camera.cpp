/*
 * Derives a camera's matrices from its settings and converts points between viewport and world
 * space. A matrix getter returns the override if its flag is set and otherwise builds on another
 * getter: an eye falls back to the mono matrices, and culling to projection times view. An
 * overridden projection therefore reaches culling, the conversions and any eye without its own.
 * The settings all sit in s_, so copying them is one assignment, while registration with the
 * render pipeline is kept apart and follows enabling and disabling.
 */
#include "engine/render/camera.h"

#include "engine/core/world.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// Mono gives 2, one past the end of the two-element stereo arrays, so callers must rule it out
// before indexing.
std::size_t eyeIndex(StereoEye eye) { return static_cast<std::size_t>(eye); }

// View-space point on the line through the near and far points of an NDC position, at distance
// `depth` in front of the eye. Exact for perspective and orthographic projections alike.
Vector3 viewPointAtDepth(const Matrix4x4& inverseProjection, float ndcX, float ndcY, float depth) {
  const Vector3 n = inverseProjection.multiplyPoint({ndcX, ndcY, -1.0f});
  const Vector3 f = inverseProjection.multiplyPoint({ndcX, ndcY, 1.0f});
  const float span = f.z - n.z;
  // With near 1, far 11 and depth 6, n.z is -1 and f.z is -11, so t = (-6 + 1) / -10 = 0.5, which
  // lands on z = -6. A depth outside the clip range puts t outside 0..1, hence the unclamped lerp.
  // A zero span yields the near point.
  const float t = span != 0.0f ? (-depth - n.z) / span : 0.0f;
  return Vector3::lerpUnclamped(n, f, t);
}

}  // namespace

Camera::Camera() { Component::onRenderImage(nullptr, nullptr); }

// The registration fields keep their defaults, so the copy does not pass for a camera the pipeline
// already holds.
Camera::Camera(const Camera& other) : Component(other), s_(other.s_) {}

Camera* Camera::main(World& world) {
  RenderPipeline* pipeline = world.findService<RenderPipeline>();
  return pipeline ? pipeline->mainCamera() : nullptr;
}

float Camera::aspect() const {
  if (s_.aspectSet) return s_.aspect;
  // The height check avoids a division by zero, and the casts keep the fraction: 1920 by 1080
  // gives about 1.78, not 1.
  if (const RenderTexture* t = s_.target.get(); t && t->height() > 0) {
    return static_cast<float>(t->width()) / static_cast<float>(t->height());
  }
  return 1.0f;
}

void Camera::setAspect(float aspect) {
  s_.aspect = aspect;
  s_.aspectSet = true;
}

RenderTexture* Camera::targetTexture() const { return s_.target.get(); }
void Camera::setTargetTexture(Ref<RenderTexture> texture) { s_.target = std::move(texture); }

int Camera::pixelWidth() const {
  const RenderTexture* t = s_.target.get();
  const int full = t ? t->width() : world().service<RenderPipeline>().screenWidth();
  // Scaled by the viewport: a rect of width 0.5 on a 1920-pixel target gives 960.
  return mathf::roundToInt(static_cast<float>(full) * s_.rect.width);
}

int Camera::pixelHeight() const {
  const RenderTexture* t = s_.target.get();
  const int full = t ? t->height() : world().service<RenderPipeline>().screenHeight();
  return mathf::roundToInt(static_cast<float>(full) * s_.rect.height);
}

Matrix4x4 Camera::projectionMatrix() const {
  if (s_.projectionSet) return s_.projection;
  const float a = aspect();
  if (s_.orthographic) {
    // Both are half extents: size 5 with aspect 2 gives a view 10 high and 20 wide.
    const float h = s_.orthographicSize, w = h * a;
    return Matrix4x4::ortho(-w, w, -h, h, s_.near, s_.far);
  }
  return Matrix4x4::perspective(s_.fieldOfView, a, s_.near, s_.far);
}

void Camera::setProjectionMatrix(const Matrix4x4& m) {
  s_.projection = m;
  // From here on field of view, aspect and clip distances no longer affect the projection, until
  // resetProjectionMatrix() clears the flag.
  s_.projectionSet = true;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  if (s_.viewSet) return s_.view;
  // The transform looks along +z; view space looks along −z.
  return Matrix4x4::scale({1.0f, 1.0f, -1.0f}) * transform().worldToLocalMatrix();
}

void Camera::setWorldToCameraMatrix(const Matrix4x4& m) {
  s_.view = m;
  s_.viewSet = true;
}

Matrix4x4 Camera::cullingMatrix() const {
  if (s_.cullingSet) return s_.culling;
  // The right-hand matrix acts first: world to view, then view to clip.
  return projectionMatrix() * worldToCameraMatrix();
}

void Camera::setCullingMatrix(const Matrix4x4& m) {
  s_.culling = m;
  s_.cullingSet = true;
}

void Camera::copyFrom(const Camera& other) {
  // Registration is outside s_, so this camera stays listed in its pipeline as before. Both
  // cameras then refer to the same target texture.
  if (&other != this) s_ = other.s_;
}

// --- Stereo ---

Matrix4x4 Camera::stereoViewMatrix(StereoEye eye) const {
  if (eye != StereoEye::Mono && s_.stereoViewSet[eyeIndex(eye)]) {
    return s_.stereoView[eyeIndex(eye)];
  }
  return worldToCameraMatrix();
}

void Camera::setStereoViewMatrix(StereoEye eye, const Matrix4x4& m) {
  // Mono has no slot here; its matrices are overridden through setWorldToCameraMatrix() and
  // setProjectionMatrix().
  if (eye == StereoEye::Mono) return;
  s_.stereoView[eyeIndex(eye)] = m;
  s_.stereoViewSet[eyeIndex(eye)] = true;
}

Matrix4x4 Camera::stereoProjectionMatrix(StereoEye eye) const {
  if (eye != StereoEye::Mono && s_.stereoProjectionSet[eyeIndex(eye)]) {
    return s_.stereoProjection[eyeIndex(eye)];
  }
  return projectionMatrix();
}

void Camera::setStereoProjectionMatrix(StereoEye eye, const Matrix4x4& m) {
  if (eye == StereoEye::Mono) return;
  s_.stereoProjection[eyeIndex(eye)] = m;
  s_.stereoProjectionSet[eyeIndex(eye)] = true;
}

// Clearing the flags is enough: the stored matrices remain but are not read until set again.
void Camera::resetStereoViewMatrices() { s_.stereoViewSet = {false, false}; }
void Camera::resetStereoProjectionMatrices() { s_.stereoProjectionSet = {false, false}; }

bool Camera::hasStereoViewMatrix(StereoEye eye) const {
  return eye != StereoEye::Mono && s_.stereoViewSet[eyeIndex(eye)];
}
bool Camera::hasStereoProjectionMatrix(StereoEye eye) const {
  return eye != StereoEye::Mono && s_.stereoProjectionSet[eyeIndex(eye)];
}

Matrix4x4 Camera::viewMatrix(StereoEye eye) const {
  return eye == StereoEye::Mono ? worldToCameraMatrix() : stereoViewMatrix(eye);
}
Matrix4x4 Camera::projection(StereoEye eye) const {
  return eye == StereoEye::Mono ? projectionMatrix() : stereoProjectionMatrix(eye);
}

// --- Geometry ---

void Camera::calculateFrustumCorners(const Rect& viewport, float z, StereoEye eye,
                                     std::array<Vector3, 4>& outCorners) const {
  // Only the projection is undone, so the corners stay relative to the camera and its position
  // does not matter.
  const Matrix4x4 inverse = projection(eye).inverse();
  const Vector2 corners[4] = {{viewport.xMin(), viewport.yMin()},
                              {viewport.xMin(), viewport.yMax()},
                              {viewport.xMax(), viewport.yMax()},
                              {viewport.xMax(), viewport.yMin()}};
  // Viewport 0..1 maps to NDC -1..1, so 0.25 becomes -0.5. For a full viewport, a 90 degree field
  // of view, aspect 1 and z = 10, the top-right corner comes out as (10, 10, 10).
  for (std::size_t i = 0; i < 4; ++i) {
    const Vector3 v =
        viewPointAtDepth(inverse, corners[i].x * 2.0f - 1.0f, corners[i].y * 2.0f - 1.0f, z);
    outCorners[i] = {v.x, v.y, -v.z};  // camera-local: +z forward
  }
}

Ray Camera::viewportPointToRay(Vector3 viewportPoint, StereoEye eye) const {
  const Matrix4x4 clipToWorld = (projection(eye) * viewMatrix(eye)).inverse();
  const float x = viewportPoint.x * 2.0f - 1.0f, y = viewportPoint.y * 2.0f - 1.0f;
  // The ray starts on the near plane, not at the camera's position, and viewportPoint.z is not
  // used.
  const Vector3 n = clipToWorld.multiplyPoint({x, y, -1.0f});
  const Vector3 f = clipToWorld.multiplyPoint({x, y, 1.0f});
  return Ray(n, f - n);
}

Vector3 Camera::worldToViewportPoint(Vector3 world, StereoEye eye) const {
  const Matrix4x4 view = viewMatrix(eye);
  const Vector4 clip = projection(eye) * (view * Vector4{world, 1.0f});
  // In perspective w is zero for a point level with the eye; dividing by 1 instead keeps the
  // result finite.
  const float w = clip.w != 0.0f ? clip.w : 1.0f;
  // NDC 0.5 becomes viewport 0.75. View space looks along -z, so the negated z is positive in
  // front of the camera and negative behind it. Behind a perspective camera w is negative too,
  // which mirrors x and y, so check z before using them.
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -view.multiplyPoint3x4(world).z};
}

Vector3 Camera::viewportToWorldPoint(Vector3 viewportPoint, StereoEye eye) const {
  // Reverses worldToViewportPoint(): z is the depth along the view axis, not the length of the
  // slanted line to the point.
  const Vector3 v = viewPointAtDepth(projection(eye).inverse(), viewportPoint.x * 2.0f - 1.0f,
                                     viewportPoint.y * 2.0f - 1.0f, viewportPoint.z);
  return viewMatrix(eye).inverse().multiplyPoint3x4(v);
}

// --- Registration ---

void Camera::onEnable() { world().service<RenderPipeline>().add(*this); }

void Camera::onDisable() {
  // Goes by the stored pointer, so a camera that is not registered does nothing here and no
  // pipeline has to exist.
  if (pipeline_) pipeline_->remove(*this);
}

}  // namespace engine
