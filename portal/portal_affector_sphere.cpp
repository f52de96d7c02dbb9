/*
 * Feeds a sphere's position and size to the material of the portal surface it is registered with.
 * Enabling takes a property name from the shared pool and disabling returns it. Between
 * SetIsInPortal() and ExitPortal(), lateUpdate() keeps that property current, and ExitPortal()
 * overwrites it with a far-off point. The sphere must therefore be enabled, and hold a name,
 * before its writes can reach the intended property.
 */
#include "portal/portal_affector_sphere.h"

#include <algorithm>

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "portal/portal.h"
#include "portal/portal_surface.h"

namespace Quendal::Luminarch {

Portal* PortalAffectorSphere::inPortal() const { return _inPortal.get(); }

namespace {

// The surface's own material instance: the renderer draws it as its shared material.
engine::Material* surfaceMaterial(const Portal& portal) {
  const PortalSurface* surface = portal.PortalSurface.get();
  engine::MeshRenderer* renderer = surface != nullptr ? surface->myMeshRenderer.get() : nullptr;
  return renderer != nullptr ? renderer->sharedMaterial() : nullptr;
}

}  // namespace

void PortalAffectorSphere::onEnable() {
  std::vector<std::string>& pool = statics(world())._shaderNames;
  if (pool.empty()) {
    world().logger().warning(
        "a maximum of 3 portal affectors will have an effect on the portal shader");
    return;
  }
  _myShaderName = pool.front();
  pool.erase(pool.begin());
}

void PortalAffectorSphere::onDisable() {
  std::vector<std::string>& pool = statics(world())._shaderNames;
  // A sphere that never got a name has none to return, and the search keeps a name from entering
  // the pool twice. Returned names go to the back: after the first is taken and given back, the
  // order is 2, 3, 1.
  if (_myShaderName != "unset" &&
      std::find(pool.begin(), pool.end(), _myShaderName) == pool.end()) {
    pool.push_back(_myShaderName);
  }
}

void PortalAffectorSphere::lateUpdate() {
  const Portal* portal = _inPortal.get();
  if (portal == nullptr || !portal->PortalSurface) return;
  if (engine::Material* m = surfaceMaterial(*portal)) {
    const engine::Vector3 p = transform().position();
    // The fourth component is the world scale on x alone, so the sphere is taken to be evenly
    // scaled: at (1, 2, 3) with scale 0.5 it writes (1, 2, 3, 0.5).
    m->setVector(_myShaderName, {p.x, p.y, p.z, transform().lossyScale().x});
  }
}

void PortalAffectorSphere::SetIsInPortal(Portal* portal) {
  // Set before the surface check, so passing null ends the writes in lateUpdate().
  _inPortal = portal;
  const PortalSurface* surface = portal != nullptr ? portal->PortalSurface.get() : nullptr;
  if (surface == nullptr) return;
  engine::MeshRenderer* renderer = surface->myMeshRenderer.get();
  if (std::none_of(
          renderers.begin(), renderers.end(),
          [renderer](const engine::Ref<engine::MeshRenderer>& r) { return r.get() == renderer; })) {
    renderers.emplace_back(renderer);
  }
}

void PortalAffectorSphere::ExitPortal(Portal* portal) {
  const PortalSurface* surface = portal != nullptr ? portal->PortalSurface.get() : nullptr;
  if (surface == nullptr) return;
  if (engine::Material* m = surfaceMaterial(*portal)) {
    // The material keeps its last value once lateUpdate() stops writing, so the sphere is moved
    // far away and shrunk to almost nothing.
    m->setVector(_myShaderName, {999, 999, 999, 0.0001f});
  }
  _inPortal.reset();
  engine::MeshRenderer* renderer = surface->myMeshRenderer.get();
  std::erase_if(renderers, [renderer](const engine::Ref<engine::MeshRenderer>& r) {
    return r.get() == renderer;
  });
}

}  // namespace Quendal::Luminarch
