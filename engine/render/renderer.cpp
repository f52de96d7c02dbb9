#include "engine/render/renderer.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_pipeline.h"

namespace engine {

Renderer::Renderer() { Component::onRenderImage(nullptr, nullptr); }

Renderer::Renderer(const Renderer& other)
    : Component(other),
      materials_(other.materials_),
      allowOcclusionWhenDynamic_(other.allowOcclusionWhenDynamic_),
      shadowCastingMode_(other.shadowCastingMode_),
      receiveShadows_(other.receiveShadows_),
      sortingOrder_(other.sortingOrder_) {}

Renderer::~Renderer() {
  if (pipeline_) pipeline_->remove(*this);
}

Material* Renderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_.front().get();
}

void Renderer::setSharedMaterial(Ref<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
  } else {
    materials_.front() = std::move(material);
  }
}

void Renderer::setSharedMaterials(std::vector<Ref<Material>> materials) {
  materials_ = std::move(materials);
}

Material* Renderer::material() {
  Material* shared = sharedMaterial();
  if (shared == nullptr) return nullptr;
  for (const auto& instance : instances_) {
    if (instance == shared) return shared;
  }
  Material& copy = world().createAsset<Material>(*shared);
  copy.setName(shared->name() + " (Instance)");
  instances_.emplace_back(copy);
  materials_.front() = copy;
  return &copy;
}

bool Renderer::worldBounds(Bounds& out) const {
  Bounds local;
  bool worldSpace = false;
  if (!drawableBounds(local, worldSpace)) return false;
  if (worldSpace) {
    out = local;
    return true;
  }
  // The box around the transformed box: each world extent sums the absolute matrix row.
  const Matrix4x4& m = transform().localToWorldMatrix();
  out.center = m.multiplyPoint3x4(local.center);
  for (int r = 0; r < 3; ++r) {
    out.extents[r] = std::fabs(m(r, 0)) * local.extents.x + std::fabs(m(r, 1)) * local.extents.y +
                     std::fabs(m(r, 2)) * local.extents.z;
  }
  return true;
}

Bounds Renderer::bounds() const {
  Bounds b;
  if (worldBounds(b)) return b;
  return Bounds(transform().position(), Vector3::zero());
}

bool Renderer::isVisible() const {
  if (pipeline_ == nullptr) return false;
  // While a frame renders, the last finished frame still counts: a camera's begin event (where
  // portal views are prepared) comes before that camera culls.
  const std::int64_t current = pipeline_->renderIndex();
  if (pipeline_->isRendering()) return lastSeenRender_ >= current - 1;
  return lastSeenRender_ == current;
}

void Renderer::onEnable() { world().service<RenderPipeline>().add(*this); }

void Renderer::onDisable() {
  if (pipeline_) pipeline_->remove(*this);
}

void Renderer::onDestroy() {
  for (const auto& instance : instances_) {
    if (Material* m = instance.get()) world().destroyImmediate(*m);
  }
  instances_.clear();
}

// ---------------------------------------------------------------------------------------------

MeshRenderer::MeshRenderer(const MeshRenderer& other) : Renderer(other) {}

Mesh* MeshRenderer::drawnMesh() const {
  if (!filter_) filter_ = getComponent<MeshFilter>();
  return filter_ ? filter_->sharedMesh() : nullptr;
}

bool MeshRenderer::drawableBounds(Bounds& out, bool& worldSpace) const {
  const Mesh* mesh = drawnMesh();
  if (!mesh || mesh->vertexCount() == 0) return false;
  out = mesh->bounds();
  worldSpace = false;
  return true;
}

}  // namespace engine
