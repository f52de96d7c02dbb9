// What makes an object visible: the materials it is drawn with, its world bounds for culling and
// whether any camera saw it in the last rendered frame. Renderers register with the world's
// render pipeline while enabled, so the pipeline never scans the scene.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/render/material.h"

namespace engine {

class RenderPipeline;
class MeshFilter;
class Mesh;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component {
 public:
  Renderer();
  // Settings and shared materials; the copy makes its own material instance when asked.
  Renderer(const Renderer& other);
  ~Renderer() override;

  // Slot 0.
  Material* sharedMaterial() const;
  void setSharedMaterial(Ref<Material> material);
  const std::vector<Ref<Material>>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<Ref<Material>> materials);
  // This renderer's own copy of slot 0, made on first access (named original + " (Instance)")
  // and from then on also its shared material. Null without a shared material.
  Material* material();
  // Every slot's own copy, made as material() makes slot 0's (each slot its own, even where two
  // slots share a material); empty slots stay empty. The result is sharedMaterials().
  const std::vector<Ref<Material>>& materials();
  // The same as setSharedMaterials.
  void setMaterials(std::vector<Ref<Material>> materials);
  // An instance lives while some renderer uses it: the one that made it, for as long as that
  // renderer exists, and every renderer that has it in a slot (a clone renderer may take
  // another's). It is destroyed when the last of them is destroyed or drops it.

  // World-space box of what is drawn; an empty box at the object's position when nothing is.
  Bounds bounds() const;
  // Seen by some camera in the last rendered frame (during rendering: so far in this frame).
  // Frames whose renderers nobody draws (headless) test a renderer against the cameras only
  // once it has been asked about; the first answer tests it, where it is now, against where
  // the cameras of the last frame and of this one so far were looking.
  bool isVisible() const;

  bool allowOcclusionWhenDynamic() const { return allowOcclusionWhenDynamic_; }
  void setAllowOcclusionWhenDynamic(bool on) { allowOcclusionWhenDynamic_ = on; }
  ShadowCastingMode shadowCastingMode() const { return shadowCastingMode_; }
  void setShadowCastingMode(ShadowCastingMode mode) { shadowCastingMode_ = mode; }
  bool receiveShadows() const { return receiveShadows_; }
  void setReceiveShadows(bool on) { receiveShadows_ = on; }
  // Within a render queue, lower orders draw first.
  int sortingOrder() const { return sortingOrder_; }
  void setSortingOrder(int order) { sortingOrder_ = order; }

  // World bounds for culling; false when there is nothing to draw. Kept from one call to the
  // next while neither the transform nor what is drawn changed, so every camera of a frame
  // shares one computation.
  bool worldBounds(Bounds& out) const;

 protected:
  // The drawn geometry's box, in local space unless worldSpace is set; false when empty.
  virtual bool drawableBounds(Bounds& out, bool& worldSpace) const = 0;
  // What drawableBounds reads besides the transform: while the key stays the same, so does its
  // answer. False (the default) when there is no such key and the box is asked for every time.
  struct DrawableKey {
    const void* source = nullptr;
    int id = 0;
    std::uint64_t version = 0;
    bool operator==(const DrawableKey&) const = default;
  };
  virtual bool drawableKey(DrawableKey& /*key*/) const { return false; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // The pipeline's render step while it renders, else -1: per-frame work keyed on it runs once
  // for all the cameras of a frame.
  std::int64_t renderStep() const;

 private:
  friend class RenderPipeline;

  Material& makeInstance(std::size_t slot);
  // Brings the uses this renderer holds in line with what it made and what its slots hold.
  void updateUses();
  void releaseUses();

  std::vector<Ref<Material>> materials_;
  std::vector<Ref<Material>> made_;  // instances this renderer made
  std::vector<Ref<Material>> uses_;  // instances it counts as a user of: made_ and its slots'
  bool allowOcclusionWhenDynamic_ = true;
  ShadowCastingMode shadowCastingMode_ = ShadowCastingMode::On;
  bool receiveShadows_ = true;
  int sortingOrder_ = 0;

  RenderPipeline* pipeline_ = nullptr;
  int pipelineIndex_ = -1;
  mutable std::int64_t lastSeenRender_ = -1;
  mutable bool visibilityAsked_ = false;
  // The first render step, and in it the first camera, that could see it since it was enabled.
  std::int64_t enlistedStep_ = 0;
  std::size_t enlistedView_ = 0;

  mutable DrawableKey boundsKey_;
  mutable std::uint64_t boundsTransform_ = 0;  // the transform's world version they were made at
  mutable bool boundsKept_ = false;
  mutable bool boundsDrawn_ = false;  // what drawableBounds answered
  mutable Bounds bounds_;
};

// Draws the mesh of the object's MeshFilter.
class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& other);

  // The mesh drawn (the sibling MeshFilter's), or null.
  Mesh* drawnMesh() const;

 protected:
  bool drawableBounds(Bounds& out, bool& worldSpace) const override;
  bool drawableKey(DrawableKey& key) const override;

 private:
  mutable Ref<MeshFilter> filter_;  // found on first use
};

}  // namespace engine
