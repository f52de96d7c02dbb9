/*
 * Keeps a renderer's material slots, counts the users of material instances, and answers bounds
 * and visibility queries. Each change to the slots ends in updateUses, which compares the
 * instances now needed with those counted before and destroys an instance when its last user lets
 * go. World bounds are computed from the box a subclass supplies and cached under the transform's
 * version and the subclass's key. Visibility compares the render index at which the renderer was
 * last seen with the pipeline's current one. Enabling adds the renderer to the pipeline; disabling
 * or destroying removes it.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_pipeline.h"

namespace engine {

Renderer::Renderer() { Component::onRenderImage(nullptr, nullptr); }

// Instances made by the original, the pipeline link and the bounds cache are not copied: the copy
// starts unregistered and registers itself in onEnable.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      materials_(other.materials_),
      allowOcclusionWhenDynamic_(other.allowOcclusionWhenDynamic_),
      shadowCastingMode_(other.shadowCastingMode_),
      receiveShadows_(other.receiveShadows_),
      sortingOrder_(other.sortingOrder_) {
  // The copy shares the original's instances until it makes its own.
  updateUses();
}

Renderer::~Renderer() {
  if (pipeline_) pipeline_->remove(*this);
  // A renderer that never woke up gets no destroy callback; its uses end here.
  releaseUses();
}

Material* Renderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_.front().get();
}

void Renderer::setSharedMaterial(Ref<Material> material) {
  // With no slots yet, the first one is created; otherwise only slot 0 changes and the other slots
  // stay.
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
  } else {
    materials_.front() = std::move(material);
  }
  updateUses();
}

void Renderer::setSharedMaterials(std::vector<Ref<Material>> materials) {
  materials_ = std::move(materials);
  updateUses();
}

void Renderer::setMaterials(std::vector<Ref<Material>> materials) {
  setSharedMaterials(std::move(materials));
}

namespace {

bool contains(const std::vector<Ref<Material>>& list, const Material* m) {
  return std::any_of(list.begin(), list.end(), [m](const Ref<Material>& r) { return r == m; });
}

}  // namespace

// Leaves the user counts to the caller, which must run updateUses afterwards; materials() does so
// once for all its slots.
Material& Renderer::makeInstance(std::size_t slot) {
  const Material& source = *materials_[slot];
  Material& copy = world().createAsset<Material>(source);
  copy.setName(source.name() + " (Instance)");
  // Starts the copy without users, whatever the source's count was. The following updateUses
  // raises it to 1 for this renderer.
  copy.instanceUsers_ = 0;
  made_.emplace_back(copy);
  materials_[slot] = copy;
  return copy;
}

Material* Renderer::material() {
  Material* shared = sharedMaterial();
  if (shared == nullptr) return nullptr;
  // Only an instance this renderer made is returned as it is. One taken over from another renderer
  // is copied again, so changes don't reach that renderer.
  if (contains(made_, shared)) return shared;
  Material& copy = makeInstance(0);
  updateUses();
  return &copy;
}

const std::vector<Ref<Material>>& Renderer::materials() {
  bool made = false;
  for (std::size_t i = 0; i < materials_.size(); ++i) {
    const Material* m = materials_[i].get();
    // If slots 0 and 1 share one material, slot 1 still holds the original after slot 0 was
    // replaced, so it gets a second copy.
    if (m == nullptr || contains(made_, m)) continue;
    makeInstance(i);
    made = true;
  }
  if (made) updateUses();
  return materials_;
}

// Counts this renderer once per instance, even if several slots hold it. Ordinary materials are
// not instances and are never counted or destroyed here.
void Renderer::updateUses() {
  // Slots are few; plain lists beat sets here.
  std::vector<Ref<Material>> wanted;
  const auto want = [&](const Ref<Material>& r) {
    const Material* m = r.get();
    if (m != nullptr && m->isInstance() && !contains(wanted, m)) wanted.push_back(r);
  };
  // Including made_ keeps an instance alive after it has left the slots, for as long as its maker
  // exists.
  for (const auto& r : made_) want(r);
  for (const auto& r : materials_) want(r);
  for (const auto& r : wanted) {
    if (!contains(uses_, r.get())) ++r->instanceUsers_;
  }
  std::erase_if(made_, [](const Ref<Material>& r) { return !r; });
  std::vector<Ref<Material>> dropped;
  for (const auto& r : uses_) {
    if (r && !contains(wanted, r.get())) dropped.push_back(r);
  }
  // The new list is in place before anything is destroyed, so uses_ no longer names the instances
  // about to go.
  uses_ = std::move(wanted);
  for (const auto& r : dropped) {
    Material& m = *r;
    if (--m.instanceUsers_ == 0 && m.isRegistered()) m.world().destroyImmediate(m);
  }
}

void Renderer::releaseUses() {
  made_.clear();
  // Runs from both onDestroy and the destructor. Emptying uses_ first means the second call finds
  // nothing and no count drops twice.
  auto uses = std::move(uses_);
  uses_.clear();
  for (const auto& r : uses) {
    Material* m = r.get();
    if (m != nullptr && --m->instanceUsers_ == 0 && m->isRegistered()) {
      m->world().destroyImmediate(*m);
    }
  }
}

std::int64_t Renderer::renderStep() const {
  return pipeline_ != nullptr && pipeline_->isRendering() ? pipeline_->renderIndex() : -1;
}

bool Renderer::worldBounds(Bounds& out) const {
  const Transform& t = transform();
  const std::uint64_t transformVersion = t.worldVersion();
  DrawableKey key;
  // Without a key there is no way to tell whether the geometry changed, so the box is computed
  // anew on each call.
  const bool keyed = drawableKey(key);
  if (keyed && boundsKept_ && key == boundsKey_ && transformVersion == boundsTransform_) {
    // A kept "nothing to draw" is a valid answer too; out is then left untouched.
    if (boundsDrawn_) out = bounds_;
    return boundsDrawn_;
  }
  Bounds local;
  bool worldSpace = false;
  const bool drawn = drawableBounds(local, worldSpace);
  if (drawn) {
    if (worldSpace) {
      out = local;
    } else {
      // The box around the transformed box: each world extent sums the absolute matrix row.
      const Matrix4x4& m = t.localToWorldMatrix();
      out.center = m.multiplyPoint3x4(local.center);
      for (int r = 0; r < 3; ++r) {
        // Absolute values stop negative matrix entries from shrinking the box. With extents (1, 2,
        // 3) turned 90 degrees about z, row 0 is (0, -1, 0) and the x extent becomes 2.
        out.extents[r] = std::fabs(m(r, 0)) * local.extents.x +
                         std::fabs(m(r, 1)) * local.extents.y +
                         std::fabs(m(r, 2)) * local.extents.z;
      }
    }
  }
  boundsKept_ = keyed;
  if (keyed) {
    boundsKey_ = key;
    boundsTransform_ = transformVersion;
    boundsDrawn_ = drawn;
    if (drawn) bounds_ = out;
  }
  return drawn;
}

Bounds Renderer::bounds() const {
  Bounds b;
  if (worldBounds(b)) return b;
  return Bounds(transform().position(), Vector3::zero());
}

bool Renderer::isVisible() const {
  if (pipeline_ == nullptr) return false;
  // The first question has the pipeline catch up before lastSeenRender_ is read; later calls skip
  // this.
  if (!visibilityAsked_) {
    visibilityAsked_ = true;
    pipeline_->catchUpVisibility(*this);
  }
  // While a frame renders, the last finished frame still counts: a camera's begin event (where
  // portal views are prepared) comes before that camera culls.
  const std::int64_t current = pipeline_->renderIndex();
  // With render index 10 in progress, being seen in 9 or 10 counts; once rendering has finished,
  // only 10 does.
  if (pipeline_->isRendering()) return lastSeenRender_ >= current - 1;
  return lastSeenRender_ == current;
}

void Renderer::onEnable() { world().service<RenderPipeline>().add(*this); }

void Renderer::onDisable() {
  if (pipeline_) pipeline_->remove(*this);
}

void Renderer::onDestroy() { releaseUses(); }

// ---------------------------------------------------------------------------------------------

MeshRenderer::MeshRenderer(const MeshRenderer& other) : Renderer(other) {}

Mesh* MeshRenderer::drawnMesh() const {
  // Looked up again whenever the reference is empty, so a filter added later is found. The copy
  // constructor does not pass it on, so a cloned renderer finds its own sibling.
  if (!filter_) filter_ = getComponent<MeshFilter>();
  return filter_ ? filter_->sharedMesh() : nullptr;
}

bool MeshRenderer::drawableKey(DrawableKey& key) const {
  const Mesh* mesh = drawnMesh();
  // Without a mesh the key stays at its defaults and is still valid, so the empty answer is cached
  // as well. The version makes an edited mesh miss the cache.
  if (mesh != nullptr) key = {mesh, mesh->instanceId(), mesh->version()};
  return true;
}

bool MeshRenderer::drawableBounds(Bounds& out, bool& worldSpace) const {
  const Mesh* mesh = drawnMesh();
  if (!mesh || mesh->vertexCount() == 0) return false;
  out = mesh->bounds();
  worldSpace = false;
  return true;
}

}  // namespace engine
