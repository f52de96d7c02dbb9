/*
 * Keeps a list of registered canvases and, for each, empties the hit list, chooses a root
 * rectangle and walks the subtree depth first. render() and layout() share that walk and differ in
 * the build flag: only render() clears and refills the geometry. Each object works on its own
 * copies of rectangle, alpha and blocking, so what it changes reaches its children but not its
 * siblings. The results are written into the canvas, the rect transforms and the graphics.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

UiSystem::UiSystem(World& world) : world_(world) {}

UiSystem::~UiSystem() {
  // The list holds plain pointers it does not own. Clearing the links keeps a canvas that outlives
  // the system from pointing at it.
  for (Canvas* c : canvases_) {
    c->system_ = nullptr;
    c->systemIndex_ = -1;
  }
}

void UiSystem::add(Canvas& canvas) {
  if (canvas.system_ != nullptr) return;
  canvas.system_ = this;
  canvas.systemIndex_ = static_cast<int>(canvases_.size());
  canvases_.push_back(&canvas);
}

void UiSystem::remove(Canvas& canvas) {
  if (canvas.system_ != this) return;
  const auto slot = static_cast<std::size_t>(canvas.systemIndex_);
  if (slot < canvases_.size() && canvases_[slot] == &canvas) {
    // The last canvas fills the gap, so removal takes constant time but changes the order: taking
    // A out of A, B, C leaves C, B, with C's index now 0. If the canvas is itself the last, it is
    // written over itself, and its index is reset further down.
    Canvas* last = canvases_.back();
    canvases_[slot] = last;
    last->systemIndex_ = canvas.systemIndex_;
    canvases_.pop_back();
  }
  canvas.system_ = nullptr;
  canvas.systemIndex_ = -1;
}

void UiSystem::render() {
  // Index walk: a graphic's layout may not add canvases, but stay safe if one does.
  for (std::size_t i = 0; i < canvases_.size(); ++i) layoutCanvas(*canvases_[i], true);
}

void UiSystem::layout() {
  for (std::size_t i = 0; i < canvases_.size(); ++i) layoutCanvas(*canvases_[i], false);
}

void UiSystem::layoutCanvas(Canvas& canvas, bool build) {
  canvas.hits_.clear();
  if (build) canvas.geometry().clear();
  if (canvas.screenSpace()) {
    const auto& pipeline = world_.service<RenderPipeline>();
    canvas.setReferenceSize(pipeline.screenWidth(), pipeline.screenHeight());
    canvas.rect_ = Rect{0.0f, 0.0f, static_cast<float>(pipeline.screenWidth()),
                        static_cast<float>(pipeline.screenHeight())};
  } else if (const auto* own = canvas.getComponent<RectTransform>()) {
    // A canvas outside screen space has no parent rectangle to span, so its size is the size delta
    // alone, with the pivot at the origin: 200 by 100 with a centred pivot starts at -100, -50.
    const Vector2 size{std::max(own->sizeDelta().x, 0.0f), std::max(own->sizeDelta().y, 0.0f)};
    canvas.rect_ = Rect{-own->pivot().x * size.x, -own->pivot().y * size.y, size.x, size.y};
  } else {
    // The same rectangle a RectTransform with its default size and pivot would give.
    canvas.rect_ = Rect{-50.0f, -50.0f, 100.0f, 100.0f};
  }
  // Groups above a nested canvas still fade it.
  float alpha = 1.0f;
  bool blocks = true;
  // Starts at the parent because visit() applies a group on the canvas object itself; starting
  // lower would count its alpha twice.
  for (const Transform* t = canvas.transform().parent(); t != nullptr; t = t->parent()) {
    if (const auto* group = t->getComponent<CanvasGroup>(); group && group->isActiveAndEnabled()) {
      alpha *= group->alpha();
      blocks = blocks && group->blocksRaycasts();
    }
  }
  visit(canvas, canvas.transform(), canvas.rect_, alpha, blocks, build);
}

void UiSystem::visit(Canvas& canvas, const Transform& node, const Rect& parent, float alpha,
                     bool blocks, bool build) {
  const SceneObject& object = node.sceneObject();
  if (!object.activeInHierarchy()) return;
  const bool root = &node == &canvas.transform();
  Rect rect = parent;
  RectTransform* placement = nullptr;
  const auto& components = object.components();
  // One pass over the components finds what layout needs.
  for (std::size_t i = 1; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (!c->isAlive()) continue;
    // Leaving here skips the object and its whole subtree before any graphic on it is handled. A
    // disabled nested canvas does not stop the walk, so its elements are laid out with the outer
    // canvas.
    if (!root && dynamic_cast<Canvas*>(c) != nullptr && c->enabled()) return;  // its own root
    if (auto* r = dynamic_cast<RectTransform*>(c); r && placement == nullptr) placement = r;
    if (auto* g = dynamic_cast<CanvasGroup*>(c); g && g->enabled()) {
      alpha *= g->alpha();
      // Once a group stops blocking, nothing below it can turn pointer hits back on.
      blocks = blocks && g->blocksRaycasts();
    }
  }
  if (placement != nullptr) {
    // The root keeps the rectangle layoutCanvas() worked out.
    if (!root) rect = placement->placeIn(parent);
    placement->canvasRect_ = rect;
  }
  // A second pass, because a group or rect transform may come after the graphic in the component
  // list and must already count.
  for (std::size_t i = 1; i < components.size(); ++i) {
    auto* graphic = dynamic_cast<UiGraphic*>(components[i].get());
    if (graphic == nullptr || !graphic->isAlive() || !graphic->enabled()) continue;
    graphic->canvasRect_ = rect;
    if (graphic->canvas_.get() != &canvas) graphic->canvas_ = &canvas;
    if (build) graphic->populate(canvas.geometry(), rect, alpha);
    // Hits are stored in the order the graphics are visited, so among overlapping entries the
    // later one lies on top.
    if (blocks && graphic->raycastTarget()) canvas.hits_.push_back({graphic, rect});
  }
  for (const Transform* child : node.children()) visit(canvas, *child, rect, alpha, blocks, build);
}

}  // namespace engine
