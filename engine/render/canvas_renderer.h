// Draws the quads a canvas builds each frame. In world space it is a renderer like any other: the
// cameras that see it cull it by its bounds and layer and draw it at its object's transform,
// sorted with the other transparent objects (its material places it in a queue; the quads are
// drawn with the back end's own UI program). In screen space it is drawn over the finished
// picture of every display buffer instead, laid out in pixels of the reference size.
// `CanvasRegistry` lists the screen-space ones for the back end and holds the default material.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/ui_geometry.h"

namespace engine {

class World;
class CanvasRegistry;

class CanvasRenderer : public Renderer {
 public:
  CanvasRenderer() = default;
  // Settings only; the copy builds its own quads.
  CanvasRenderer(const CanvasRenderer& other);
  ~CanvasRenderer() override;

  bool screenSpace() const { return screenSpace_; }
  void setScreenSpace(bool on);

  // Built by the canvas: in the object's local units, or pixels of the reference size.
  UiGeometry& geometry() { return geometry_; }
  const UiGeometry& geometry() const { return geometry_; }
  int referenceWidth() const { return referenceWidth_; }
  int referenceHeight() const { return referenceHeight_; }
  void setReferenceSize(int width, int height);

 protected:
  // Nothing for the cameras to cull in screen space.
  bool drawableBounds(Bounds& out, bool& worldSpace) const override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class CanvasRegistry;

  void enlist();
  void delist();

  bool screenSpace_ = false;
  bool live_ = false;  // between the enable and disable callbacks
  int referenceWidth_ = 1;
  int referenceHeight_ = 1;
  UiGeometry geometry_;
  CanvasRegistry* registry_ = nullptr;
  int registryIndex_ = -1;
};

class CanvasRegistry {
 public:
  explicit CanvasRegistry(World& world);
  CanvasRegistry(const CanvasRegistry&) = delete;
  CanvasRegistry& operator=(const CanvasRegistry&) = delete;
  ~CanvasRegistry();

  // Enabled screen-space canvases, lowest sorting order first (then oldest first).
  std::span<CanvasRenderer* const> screenCanvases();
  // Transparent queue, no texture: what a canvas without a material of its own sorts with.
  Material* defaultMaterial();

 private:
  friend class CanvasRenderer;

  World& world_;
  std::vector<CanvasRenderer*> screen_;
  std::vector<CanvasRenderer*> sorted_;
  std::unique_ptr<Material> material_;
};

}  // namespace engine
