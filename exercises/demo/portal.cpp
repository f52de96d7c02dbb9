/*
 * The two portals work crosswise: start makes this portal's texture and has the partner's camera
 * fill it, while update places this portal's camera for the picture the partner shows. Other and
 * both view cameras must be assigned before the first frame.
 */
#include "exercises/demo/portal.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

using engine::Quaternion;
using engine::Vector3;

engine::RenderTexture* Portal::viewTexture() const { return texture_.get(); }

void Portal::start() {
  auto& pipeline = world().service<engine::RenderPipeline>();
  auto& texture = world().createAsset<engine::RenderTexture>(pipeline.screenWidth(),
                                                             pipeline.screenHeight(), 24);
  texture.setName(sceneObject().name() + " View");
  texture_ = texture;
  Other->PortalView->setTargetTexture(texture);
  if (auto* surface = getComponentInChildren<engine::MeshRenderer>()) {
    if (engine::Material* m = surface->sharedMaterial()) m->setMainTexture(texture);
  }
}

void Portal::update() {
  engine::Camera* main = engine::Camera::main(world());
  if (main == nullptr) return;
  const engine::Transform& other = Other->transform();
  const engine::Transform& eye = main->transform();
  const Vector3 v = other.worldToLocalMatrix().multiplyPoint(eye.position());
  engine::Transform& view = PortalView->transform();
  // A half turn about the up axis negates x and z: an eye at (1, 2, 3) in the partner's frame puts
  // the view camera at (−1, 2, −3) in its parent's.
  view.setLocalPosition({-v.x, v.y, -v.z});
  const Quaternion halfTurn = Quaternion::angleAxis(180, Vector3::up());
  // The inverse leaves the eye's rotation relative to the half-turned partner, and this portal's
  // rotation then carries it over here.
  view.setRotation(transform().rotation() * Quaternion::inverse(other.rotation() * halfTurn) *
                   eye.rotation());
  // Clips what lies between the view camera and this portal, up to about the portal's distance.
  PortalView->setNearClipPlane(v.magnitude());
}
