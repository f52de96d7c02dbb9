/*
 * Builds a parallel hierarchy of render-only objects and maps each source transform and renderer
 * to its copy; those maps drive the later work. GenerateClone fills them once, SetIsInPortal shows
 * the clone, and lateUpdate refreshes it until ExitPortal hides it again. Within a frame
 * CloneAnimations must run before PositionClone, since the first writes the root's plain local
 * pose and the second replaces it with the one seen through the portal. The holder and the list of
 * roots are shared by the components of a world, and DestroyClone removes the holder with the last
 * root.
 */
#include "portal/clone_renderer.h"

#include <algorithm>
#include <string>

#include "engine/physics/collider.h"
#include "engine/render/debug_draw.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "portal/portal.h"
#include "portal/portal_surface.h"
#include "portal/transform_through_portal.h"

namespace Quendal::Luminarch {

Portal* CloneRenderer::inPortal() const { return _inPortal.get(); }

using engine::Color;
using engine::Vector3;
using engine::Vector4;

const engine::Quaternion CloneRenderer::halfTurn = engine::Quaternion::euler(0, 180, 0);

namespace {

// Clones and their holder are never saved with the scene nor unloaded on their own.
constexpr engine::HideFlags kCloneFlags = engine::HideFlags::DontSave;

// A renderer is clipped when its first shared material can be.
bool clippable(engine::Renderer& renderer) {
  // Asks the shared materials, since materials() would give the renderer copies of its own just
  // for this test. Only the first slot counts: if it is empty, the renderer is left unclipped
  // whatever the others hold.
  const auto& shared = renderer.sharedMaterials();
  return !shared.empty() && shared[0] && shared[0]->hasProperty("_SectionPos");
}

// On the renderer's own copies of its materials, so others that share them stay whole.
void writeSection(engine::Renderer& renderer, const engine::Transform& surface) {
  const Vector3 forward = surface.forward();
  // The cut lies 0.02 in front of the surface along its forward axis: a surface at z = 5 facing +z
  // cuts at z = 5.02.
  const Vector3 p = surface.position() + forward * 0.02f;
  for (const engine::Ref<engine::Material>& ref : renderer.materials()) {
    engine::Material* m = ref.get();
    if (m == nullptr) continue;
    m->setVector("_SectionPos", Vector4{p.x, p.y, p.z, 0});
    m->setVector("_SectionNormal", Vector4{forward.x, forward.y, forward.z, 0});
    m->setFloat("_DoClipping", 1);
  }
}

void stopClipping(engine::Renderer& renderer) {
  // Only the switch is turned off; the old position and normal stay in the material until
  // writeSection overwrites them at the next entry.
  for (const engine::Ref<engine::Material>& ref : renderer.materials()) {
    if (engine::Material* m = ref.get()) m->setFloat("_DoClipping", 0);
  }
}

}  // namespace

// The clone, the maps and the portal start empty. If two components shared a clone and its baked
// meshes, the DestroyClone of one would take them from the other.
CloneRenderer::CloneRenderer(const CloneRenderer& other)
    : engine::Component(other), GameObjectToClone(other.GameObjectToClone) {}

engine::Transform* CloneRenderer::cloneOf(const engine::Transform& source) const {
  // The map's keys refer to non-const transforms, hence the cast; it serves the lookup only and
  // nothing is written through it.
  const auto it =
      _tranforms.find(engine::Ref<engine::Transform>(&const_cast<engine::Transform&>(source)));
  return it == _tranforms.end() ? nullptr : it->second.get();
}

void CloneRenderer::onEnable() {
  if (!GameObjectToClone) GameObjectToClone = sceneObject();
  GenerateClone();
  // Built ahead and kept hidden, so entering a portal only has to activate it.
  if (engine::SceneObject* root = _clone.get()) root->setActive(false);
}

// Disabling and then destroying runs DestroyClone twice; the second run finds the maps empty and
// _clone null, so it has nothing of its own left to destroy.
void CloneRenderer::onDisable() { DestroyClone(); }

void CloneRenderer::onDestroy() { DestroyClone(); }

void CloneRenderer::GenerateClone() {
  Statics& s = statics(world());
  if (!s._cloneHolder) {
    engine::SceneObject& holder = world().createObject("Portal ClonesHolder");
    holder.setHideFlags(kCloneFlags);
    s._cloneHolder = holder;
    // The listed roots hung under the holder that is gone, so the list starts over with the new
    // one.
    s._clones.clear();
  }
  // A clone that still exists is kept, so a repeated call neither doubles it nor adds a second
  // entry to _clones.
  if (_clone) return;
  engine::SceneObject& root = world().createObject("clone_" + sceneObject().name());
  s._clones.emplace_back(root);
  root.setHideFlags(kCloneFlags);
  root.setLayer(sceneObject().layer());
  _clone = root;
  if (const engine::SceneObject* original = GameObjectToClone.get()) {
    CreateMeshrendererChildren(root, *original, &s._cloneHolder->transform());
  }
}

// Mirrors one object into target and calls itself for its children, with the copy as their parent.
// The first call gets the holder as parent, so the pair recorded for the root stands beside those
// of its parts in _tranforms.
void CloneRenderer::CreateMeshrendererChildren(engine::SceneObject& target,
                                               const engine::SceneObject& original,
                                               engine::Transform* parent) {
  engine::Transform& source = original.transform();
  engine::Transform& copy = target.transform();
  _tranforms[engine::Ref<engine::Transform>(source)] = copy;

  // The world scale is set while the copy has no parent yet, when local and world scale are the
  // same; setParent then converts it. A part of world scale 6 under a copy of scale 2 ends with
  // local scale 3.
  copy.setLocalScale(source.lossyScale());
  copy.setParent(parent, true);
  copy.setPositionAndRotation(source.position(), source.rotation());

  auto* meshRenderer = original.getComponent<engine::MeshRenderer>();
  auto* meshFilter = original.getComponent<engine::MeshFilter>();
  if (meshRenderer != nullptr && meshFilter != nullptr) {
    auto& filter = target.addComponent<engine::MeshFilter>();
    filter.setSharedMesh(meshFilter->sharedMesh());
    // Keyed by the source's renderer rather than its filter, so one key finds both the copied
    // renderer and the copied filter.
    _meshFilters[engine::Ref<engine::MeshRenderer>(meshRenderer)] = filter;
    auto& renderer = target.addComponent<engine::MeshRenderer>();
    renderer.setSharedMaterials(meshRenderer->sharedMaterials());
    _meshRenderers[engine::Ref<engine::MeshRenderer>(meshRenderer)] = renderer;
  }

  // The copy has no bones. The current shape is baked into a plain mesh drawn by an ordinary
  // MeshRenderer, and CloneAnimations bakes into that same mesh again, so the filter need not be
  // set anew.
  if (auto* skinned = original.getComponent<engine::SkinnedMeshRenderer>()) {
    const engine::Ref<engine::SkinnedMeshRenderer> key(skinned);
    auto& renderer = target.addComponent<engine::MeshRenderer>();
    _skinnedMeshRenderers[key] = renderer;
    auto& filter = target.addComponent<engine::MeshFilter>();
    _skinnedMeshRendererFilters[key] = filter;
    auto& baked = world().createAsset<engine::Mesh>();
    baked.setName(original.name() + " (baked)");
    _skinnedMeshRendererMeshes[key] = baked;
    skinned->bakeMesh(baked, true);
    filter.setSharedMesh(baked);
    renderer.setSharedMaterials(skinned->sharedMaterials());
  }

  for (int i = 0; i < source.childCount(); ++i) {
    const engine::SceneObject& child = source.getChild(i)->sceneObject();
    if (child.getComponent<CloneRenderer>() != nullptr) continue;  // it clones itself
    // The search covers what lies below the child, so an empty group above a mesh is kept to carry
    // its pose. A part with only a collider gets a bare transform, which cloneOf can find; the
    // collider itself is not copied.
    const bool drawnOrSolid =
        child.getComponentInChildren<engine::MeshRenderer>() != nullptr ||
        child.getComponentInChildren<engine::SkinnedMeshRenderer>() != nullptr ||
        child.getComponentInChildren<engine::Collider>() != nullptr;
    if (!drawnOrSolid) continue;
    engine::SceneObject& part = world().createObject(child.name());
    part.setHideFlags(kCloneFlags);
    CreateMeshrendererChildren(part, child, &copy);
    part.setLayer(child.layer());
  }
}

void CloneRenderer::SetIsInPortal(Portal* portal, bool /*physicsDriven*/) {
  // Entering the same portal again changes nothing. A different portal simply takes over, and a
  // later ExitPortal for the former one is ignored because it no longer matches _inPortal.
  if (!_clone || portal == nullptr || portal == _inPortal.get()) return;
  const Portal* partner = portal->OtherPortal.get();
  if (partner == nullptr || !portal->PortalSurface || !partner->PortalSurface) return;
  _inPortal = portal;
  _inTransform = portal->PortalSurface->transform();
  _outTransform = partner->PortalSurface->transform();
  // Activated first, because CloneAnimations returns at once for an inactive root. Posing and
  // placing it right here keeps it from showing at its old place until lateUpdate.
  _clone->setActive(true);
  CloneAnimations();
  PositionClone();
}

void CloneRenderer::ExitPortal(Portal* portal, bool /*physicsDriven*/) {
  if (!_clone || portal == nullptr || portal != _inPortal.get()) return;
  _clone->setActive(false);
  // Only the source's renderers need restoring: the copies are hidden now, and PositionClone
  // writes their section again at the next entry.
  for (const auto& [source, copy] : _meshRenderers) {
    if (engine::MeshRenderer* r = source.get(); r != nullptr && clippable(*r)) stopClipping(*r);
  }
  for (const auto& [source, copy] : _skinnedMeshRenderers) {
    if (engine::SkinnedMeshRenderer* r = source.get(); r != nullptr && clippable(*r)) {
      stopClipping(*r);
    }
  }
  _inPortal.reset();
}

void CloneRenderer::lateUpdate() {
  if (!_inPortal) return;
  if (!_clone) {
    // Destroyed from outside while in a portal: built again, and shown.
    DestroyClone();
    // DestroyClone has to come first: building anew replaces the entries in the mesh map, after
    // which the old baked meshes could no longer be found and destroyed.
    GenerateClone();
  }
  CloneAnimations();
  PositionClone();
  UpdateLayers();
}

void CloneRenderer::CloneAnimations() {
  if (!_inPortal || !_clone || !_clone->activeSelf()) return;
  for (const auto& [sourceRef, copyRef] : _tranforms) {
    engine::Transform* source = sourceRef.get();
    engine::Transform* copy = copyRef.get();
    if (source == nullptr || copy == nullptr) continue;
    const bool active = source->sceneObject().activeSelf();
    copy->sceneObject().setActive(active);
    // A hidden part keeps its old pose and catches up in the frame its source is active again.
    if (!active) continue;
    // Local values are enough for the parts, since each copy hangs under the copy of its source's
    // parent. The root's parent is the holder instead, so PositionClone has to set its pose
    // afterwards.
    copy->setLocalScale(source->localScale());
    copy->setLocalPosition(source->localPosition());
    copy->setLocalRotation(source->localRotation());
  }
  for (const auto& [skinned, mesh] : _skinnedMeshRendererMeshes) {
    if (skinned && mesh) skinned->bakeMesh(*mesh, true);
  }
}

void CloneRenderer::PositionClone() {
  Portal* portal = _inPortal.get();
  const engine::Transform* in = _inTransform.get();
  const engine::Transform* out = _outTransform.get();
  engine::SceneObject* root = _clone.get();
  const engine::SceneObject* original = GameObjectToClone.get();
  if (portal == nullptr || in == nullptr || out == nullptr || root == nullptr ||
      original == nullptr) {
    return;
  }
  if (const Portal* partner = portal->OtherPortal.get()) {
    // The clone grows by the ratio of the portals' scales: from an entry of scale 1 to a partner
    // of scale 2, an object of scale 1.5 appears at 3. Only x is compared, so the portals are
    // taken to be scaled evenly.
    const float r = partner->transform().lossyScale().x / portal->transform().lossyScale().x;
    root->transform().setLocalScale(original->transform().lossyScale() * r);
  }
  const engine::Transform& source = original->transform();
  root->transform().setPositionAndRotation(
      TransformThroughPortal::point(*in, *out, source.position()),
      TransformThroughPortal::rotation(*in, *out, source.rotation()));

  // The source decides for both, as the copy was given the same materials. The source is cut at
  // the entry surface and the copy at the exit surface.
  auto clip = [&](engine::Renderer* sourceRenderer, engine::Renderer* copy) {
    if (sourceRenderer == nullptr || !clippable(*sourceRenderer)) return;
    writeSection(*sourceRenderer, *in);
    if (copy != nullptr) writeSection(*copy, *out);
  };
  for (const auto& [sourceRenderer, copy] : _meshRenderers) clip(sourceRenderer.get(), copy.get());
  for (const auto& [sourceRenderer, copy] : _skinnedMeshRenderers) {
    clip(sourceRenderer.get(), copy.get());
  }
}

void CloneRenderer::UpdateLayers() {
  // Repeated each frame in a portal, so a layer changed on the source after the clone was built
  // still reaches its copy.
  for (const auto& [source, copy] : _tranforms) {
    if (source && copy) copy->sceneObject().setLayer(source->sceneObject().layer());
  }
}

void CloneRenderer::DestroyClone() {
  Statics& s = statics(world());
  const engine::Ref<engine::SceneObject> mine = _clone;
  // Roots destroyed from outside count as gone too, so the last clone still takes the holder.
  std::erase_if(s._clones, [&mine](const engine::Ref<engine::SceneObject>& c) {
    return !c || c.identity() == mine.identity();
  });
  // With three clones, the first two calls leave the holder standing and the third destroys it.
  // This root goes with it as its child, which is why _clone is asked again below before it is
  // destroyed.
  if (s._clones.empty() || !s._cloneHolder) {
    if (engine::SceneObject* holder = s._cloneHolder.get()) world().destroyImmediate(*holder);
    s._cloneHolder.reset();
  }
  // The baked meshes are this component's own.
  for (const auto& [skinned, mesh] : _skinnedMeshRendererMeshes) {
    if (engine::Mesh* m = mesh.get()) world().destroyImmediate(*m);
  }
  // Cleared only after the loop above, which needs the map to reach the baked meshes.
  _tranforms.clear();
  _meshRenderers.clear();
  _meshFilters.clear();
  _skinnedMeshRenderers.clear();
  _skinnedMeshRendererFilters.clear();
  _skinnedMeshRendererMeshes.clear();
  if (engine::SceneObject* root = _clone.get()) world().destroyImmediate(*root);
  _clone.reset();
}

void CloneRenderer::DrawBounds(engine::World& world, const engine::Bounds& b, float delay) {
  auto& lines = world.service<engine::DebugDraw>();
  const Vector3 lo = b.min();
  const Vector3 hi = b.max();
  const Color blue{0, 0, 1, 1}, red{1, 0, 0, 1}, yellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1},
      magenta{1, 0, 1, 1};
  // Four edges at the bottom, then four at the top; the four uprights after the loop make twelve.
  // The colour tells the side: blue is low z, red high x, yellow high z and magenta low x.
  for (const float y : {lo.y, hi.y}) {
    lines.drawLine({lo.x, y, lo.z}, {hi.x, y, lo.z}, blue, delay);
    lines.drawLine({hi.x, y, lo.z}, {hi.x, y, hi.z}, red, delay);
    lines.drawLine({hi.x, y, hi.z}, {lo.x, y, hi.z}, yellow, delay);
    lines.drawLine({lo.x, y, hi.z}, {lo.x, y, lo.z}, magenta, delay);
  }
  lines.drawLine({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, Color{1, 1, 1, 1}, delay);
  lines.drawLine({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, Color{0.5f, 0.5f, 0.5f, 1}, delay);
  lines.drawLine({hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, Color{0, 1, 0, 1}, delay);
  lines.drawLine({lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, Color{0, 1, 1, 1}, delay);
}

}  // namespace Quendal::Luminarch
