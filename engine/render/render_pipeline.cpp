/*
 * Drives one render step from the registered cameras to the back end. render() opens the frame,
 * renders a sorted copy of the camera list through renderCamera(), then runs the queued image
 * effects and returns the pooled textures. Each camera's data is gathered after its begin event,
 * culled into a scratch list for its nesting level and drawn at once. The frustums used are kept
 * for two steps, so a renderer whose visibility is first asked about later can still be answered.
 * context_ is set just while a step runs and guards the calls that depend on that.
 */
#include "engine/render/render_pipeline.h"

#include <algorithm>

#include "engine/render/camera_pipeline_settings.h"
#include "engine/render/debug_draw.h"
#include "engine/render/frustum.h"
#include "engine/render/light.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_texture_pool.h"
#include "engine/render/renderer.h"
#include "engine/render/skybox.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// An explicit Off or On from the camera wins; otherwise the pipeline's own setting decides.
bool resolve(PipelineOption option, bool pipelineDefault) {
  switch (option) {
    case PipelineOption::Off:
      return false;
    case PipelineOption::On:
      return true;
    case PipelineOption::UsePipelineSettings:
      break;
  }
  return pipelineDefault;
}

}  // namespace

RenderBackend& RenderContext::backend() const { return pipeline_.backend(); }

// Starting with a NullRenderBackend means backend_ is never null, so no caller has to check it.
RenderPipeline::RenderPipeline(World& world)
    : world_(world),
      renderSettings_(world.service<RenderSettings>()),
      quality_(world.service<QualitySettings>()),
      backend_(std::make_unique<NullRenderBackend>()) {}

RenderPipeline::~RenderPipeline() = default;

void RenderPipeline::setBackend(std::unique_ptr<RenderBackend> backend) {
  if (context_ != nullptr) {
    world_.logger().error("The render back end cannot change while a frame renders");
    return;
  }
  backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

// Sizes below 1 become 1, so buffers made from the screen size are never empty.
void RenderPipeline::setScreenSize(int width, int height) {
  screenWidth_ = std::max(width, 1);
  screenHeight_ = std::max(height, 1);
}

// --- Registration ---

// Swap-remove registries: each item keeps its index so leaving is O(1).
template <class T>
void RenderPipeline::enlist(std::vector<T*>& list, T& item) {
  // An index of 0 or more means the item is already listed, so adding it twice changes nothing.
  if (item.pipelineIndex_ >= 0) return;
  item.pipelineIndex_ = static_cast<int>(list.size());
  item.pipeline_ = this;
  list.push_back(&item);
}

template <class T>
void RenderPipeline::delist(std::vector<T*>& list, T& item) {
  const int index = item.pipelineIndex_;
  const auto slot = static_cast<std::size_t>(index);
  // The slot must really hold this item, which makes removing an unlisted item, or removing one
  // twice, do nothing.
  if (index < 0 || slot >= list.size() || list[slot] != &item) return;
  T* last = list.back();
  // Removing B from [A, B, C] moves C into slot 1, giving [A, C]. List order therefore changes,
  // and code that needs an order must sort.
  list[slot] = last;
  last->pipelineIndex_ = index;
  list.pop_back();
  // Written after the last item's index, because the item may itself be the last one and must end
  // up at −1.
  item.pipelineIndex_ = -1;
  item.pipeline_ = nullptr;
}

void RenderPipeline::add(Camera& camera) {
  enlist(cameras_, camera);
  // Any change to the camera list drops the cached main camera, which is a raw pointer and could
  // otherwise name a camera that has left.
  mainCameraFrame_ = -1;
}
void RenderPipeline::remove(Camera& camera) {
  mainCameraFrame_ = -1;
  delist(cameras_, camera);
}
void RenderPipeline::add(Renderer& renderer) {
  // Records the first step and view that can have seen this renderer, for catchUpVisibility().
  // Between steps that is the next step from view 0; during a step it is the current one, after
  // the views already culled.
  renderer.enlistedStep_ = isRendering() ? renderIndex_ : renderIndex_ + 1;
  renderer.enlistedView_ = isRendering() ? views_.size() : 0;
  enlist(renderers_, renderer);
}
void RenderPipeline::remove(Renderer& renderer) { delist(renderers_, renderer); }
void RenderPipeline::add(Light& light) { enlist(lights_, light); }
void RenderPipeline::remove(Light& light) { delist(lights_, light); }
void RenderPipeline::add(Text& text) { enlist(texts_, text); }
void RenderPipeline::remove(Text& text) { delist(texts_, text); }

// Among the tagged cameras the lowest instance id wins, whatever the list order. Finding none is
// cached too, so a camera tagged later in the frame is found next frame unless the camera list
// changes first.
Camera* RenderPipeline::mainCamera() {
  const std::int64_t frame = world_.time().frameCount();
  // Cached for the frame; a cached camera that was untagged meanwhile forces a fresh look.
  if (mainCameraFrame_ == frame && (!mainCamera_ || mainCamera_->compareTag("MainCamera"))) {
    return mainCamera_;
  }
  Camera* best = nullptr;
  for (Camera* c : cameras_) {
    if (!c->compareTag("MainCamera")) continue;
    if (!best || c->instanceId() < best->instanceId()) best = c;
  }
  mainCamera_ = best;
  mainCameraFrame_ = frame;
  return best;
}

// --- The render step ---

RenderPipeline::Scratch& RenderPipeline::scratchFor(int nesting) {
  // Grows to one entry per nesting level. The entries are held by pointer, so references to them
  // survive when the vector reallocates.
  while (scratch_.size() <= static_cast<std::size_t>(nesting)) {
    scratch_.push_back(std::make_unique<Scratch>());
  }
  return *scratch_[static_cast<std::size_t>(nesting)];
}

void RenderPipeline::render() {
  ++renderIndex_;
  // The last step's views become the previous ones, and the older buffer is emptied for reuse.
  previousViews_.swap(views_);
  views_.clear();
  RenderContext context(*this, world_.time().frameCount());
  // From here isRendering() is true. The context lives on the stack, so the pointer must be
  // cleared before returning.
  context_ = &context;
  backend_->beginFrame({context.frame(), screenWidth_, screenHeight_, texts_});
  debugLines_.clear();
  if (DebugDraw* debug = world_.findService<DebugDraw>()) {
    const std::span<const DebugLine> lines = debug->linesForFrame();
    debugLines_.assign(lines.begin(), lines.end());
  }
  beginFrameRendering.invoke(context);

  // Copied because listeners may enable or disable cameras while the loop runs. Cameras enabled by
  // beginFrameRendering are still included; those enabled during the loop wait for the next step.
  sortedCameras_.assign(cameras_.begin(), cameras_.end());
  std::sort(sortedCameras_.begin(), sortedCameras_.end(), [](const Camera* a, const Camera* b) {
    if (a->depth() != b->depth()) return a->depth() < b->depth();
    // Equal depths fall back to the instance id, which keeps the order the same from frame to
    // frame.
    return a->instanceId() < b->instanceId();
  });
  for (Camera* camera : sortedCameras_) {
    // A listener may have disabled or destroyed a camera that was still to come.
    if (camera->pipeline_ != this) continue;
    renderCamera(context, *camera, true);
  }
  // The depth-and-normals textures go back to the pool only after this, since the effects may read
  // them.
  runImageEffects();
  if (!depthNormals_.empty()) {
    auto& pool = world_.service<RenderTexturePool>();
    for (const Ref<RenderTexture>& t : depthNormals_) pool.releaseTemporary(t.get());
    depthNormals_.clear();
  }

  endFrameRendering.invoke(context);
  backend_->endFrame();
  context_ = nullptr;
}

void RenderPipeline::renderSingleCamera(RenderContext& context, Camera& camera) {
  if (&context.pipeline() != this || context_ != &context) {
    world_.logger().error("renderSingleCamera needs the context of the running render step");
    return;
  }
  // Passing false for topLevel leaves out image effects and debug lines for this camera.
  renderCamera(context, camera, false);
}

bool RenderPipeline::wantsImageEffects(const Camera& camera) const {
  const auto& components = camera.sceneObject().components();
  // The transform comes first and never filters images.
  for (std::size_t i = 1; i < components.size(); ++i) {
    const Component& c = *components[i];
    if (c.isAlive() && c.isActiveAndEnabled() && c.wantsRenderImage()) return true;
  }
  return false;
}

void RenderPipeline::renderCamera(RenderContext& context, Camera& camera, bool topLevel) {
  // Stops endless recursion when a listener renders a camera from within that camera's own events.
  if (camera.renderingDepth_ > 0) {
    world_.logger().error("Camera '" + camera.sceneObject().name() +
                          "' is already being rendered; it cannot render inside itself");
    return;
  }
  ++camera.renderingDepth_;
  // The outer camera is put back at the end, so context.camera() is right again once a nested
  // render returns.
  Camera* outer = context.camera_;
  context.camera_ = &camera;
  // A camera from the main loop gets 0, and one rendered inside its begin event gets 1. Two
  // rendered there in turn both get 1.
  const int nesting = nesting_++;

  beginCameraRendering.invoke(context, camera);

  // A begin listener may have destroyed the camera. Its settings are read only now, so changes
  // made by listeners count in this frame; the counters below are restored either way.
  if (camera.isAlive()) {
    CameraRenderData data;
    data.camera = &camera;
    data.target = camera.targetTexture();
    data.viewport = camera.rect();
    data.view = camera.worldToCameraMatrix();
    data.projection = camera.projectionMatrix();

    const auto* options = camera.getComponent<CameraPipelineSettings>();
    const bool allowXR = options == nullptr || options->allowXRRendering();
    data.stereo = camera.stereoEnabled() && allowXR;
    if (data.stereo) {
      for (int eye = 0; eye < 2; ++eye) {
        const auto e = static_cast<StereoEye>(eye);
        data.eyeView[static_cast<std::size_t>(eye)] = camera.stereoViewMatrix(e);
        data.eyeProjection[static_cast<std::size_t>(eye)] = camera.stereoProjectionMatrix(e);
      }
    }
    data.clearFlags = camera.clearFlags();
    data.backgroundColor = camera.backgroundColor();
    const auto* sky = camera.getComponent<Skybox>();
    // The camera's own skybox counts only when it is enabled and has a material; otherwise the
    // scene's is used.
    data.skybox = sky && sky->isActiveAndEnabled() && sky->material() ? sky->material()
                                                                      : renderSettings_.skybox();
    data.ambientLight = renderSettings_.ambientLight() * renderSettings_.ambientIntensity();
    data.requiresDepthTexture =
        options ? resolve(options->requiresDepthOption(), settings_.requireDepthTexture)
                : settings_.requireDepthTexture;
    data.requiresOpaqueTexture =
        options ? resolve(options->requiresOpaqueOption(), settings_.requireOpaqueTexture)
                : settings_.requireOpaqueTexture;
    data.renderPostProcessing = options && options->renderPostProcessing();
    data.acesToneMapping = !options || options->toneMapping() == ToneMapping::Aces;
    if (options) {
      data.bloomThreshold = options->bloomThreshold();
      data.bloomIntensity = options->bloomIntensity();
    }
    data.renderShadows = settings_.supportsShadows && (!options || options->renderShadows());
    data.pixelLightCount = quality_.pixelLightCount();
    // A target's own sample count comes first, then the eye buffers' for stereo, then the
    // screen's.
    data.msaaSamples = data.target   ? data.target->antiAliasing()
                       : data.stereo ? settings_.eyeMsaaSamples
                                     : settings_.msaaSamples;
    // Lights are not culled: every enabled light is handed over.
    data.lights = lights_;
    data.nesting = nesting;

    if (topLevel && wantsImageEffects(camera)) {
      // Draw into a buffer the effects read; the chain ends in the real target.
      RenderTextureDescriptor d;
      if (data.target) {
        d = data.target->descriptor();
      } else {
        d.width = screenWidth_;
        d.height = screenHeight_;
        d.antiAliasing = data.msaaSamples;
      }
      d.depthBits = 24;
      RenderTexture* source = world_.service<RenderTexturePool>().getTemporary(d);
      // toScreen records that there was no target, so a target lost before the effects run is not
      // mistaken for the screen.
      effects_.push_back({Ref<Camera>(camera), Ref<RenderTexture>(source),
                          Ref<RenderTexture>(data.target), data.target == nullptr});
      data.target = source;
    }
    if (data.target && !data.target->isCreated()) data.target->create();
    // Comes after the target may have been swapped for the effect buffer, so the size matches what
    // is really drawn into.
    if (camera.depthTextureMode() != DepthTextureMode::None) {
      data.depthNormals = depthNormalsFor(data.target);
    }
    if (topLevel) data.debugLines = debugLines_;

    // Fetched after the begin event, when cameras nested there have finished. The back end's span
    // points into this list, so it must stay untouched until drawCamera() returns.
    Scratch& scratch = scratchFor(nesting);
    cull(camera, data, scratch);
    data.renderers = scratch.visible;
    backend_->drawCamera(data);

    endCameraRendering.invoke(context, camera);
  }

  --nesting_;
  context.camera_ = outer;
  --camera.renderingDepth_;
}

RenderTexture* RenderPipeline::depthNormalsFor(const RenderTexture* target) {
  RenderTextureDescriptor d;
  d.width = target ? target->width() : screenWidth_;
  d.height = target ? target->height() : screenHeight_;
  d.format = RenderTextureFormat::ARGBHalf;
  d.depthBits = 24;
  RenderTexture* texture = world_.service<RenderTexturePool>().getTemporary(d);
  // Held until the step ends, so each camera that asks for one gets a texture of its own.
  depthNormals_.emplace_back(texture);
  // Image effects and the materials of later cameras read the last one drawn.
  world_.service<Shaders>().setGlobalTexture("_CameraDepthNormalsTexture", texture);
  return texture;
}

void RenderPipeline::cull(Camera& camera, const CameraRenderData& data, Scratch& scratch) {
  std::array<std::array<Plane, 6>, 2> planes;
  int planeSets = 1;
  if (data.stereo && !camera.s_.cullingSet) {
    // Seen by either eye.
    FrustumPlanes::fromMatrix(data.eyeProjection[0] * data.eyeView[0], planes[0]);
    FrustumPlanes::fromMatrix(data.eyeProjection[1] * data.eyeView[1], planes[1]);
    planeSets = 2;
  } else {
    // An explicitly set culling matrix replaces both eye frustums, so even a stereo camera then
    // tests a single set of planes.
    FrustumPlanes::fromMatrix(camera.cullingMatrix(), planes[0]);
  }
  const LayerMask mask = camera.cullingMask();
  const Vector3 eye = camera.transform().position();
  const bool listed = backend_->drawsRenderers();
  // Stored even when nothing is listed, because catchUpVisibility() repeats these tests later.
  views_.push_back({planes, planeSets, mask, listed});

  scratch.entries.clear();
  scratch.visible.clear();
  for (Renderer* r : renderers_) {
    // Unlisted, only visibility is wanted: of renderers somebody asked about, and not again
    // once another camera saw them this step.
    if (!listed && (!r->visibilityAsked_ || r->lastSeenRender_ == renderIndex_)) continue;
    Bounds bounds;
    if (!r->worldBounds(bounds) || !inView(views_.back(), r->sceneObject().layer(), bounds)) {
      continue;
    }
    r->lastSeenRender_ = renderIndex_;
    if (!listed) continue;
    const Material* m = r->sharedMaterial();
    // A renderer without a material sorts as ordinary geometry. The squared distance orders the
    // same way as the distance and saves a square root.
    scratch.entries.push_back({r, m ? m->renderQueue() : renderQueue::kGeometry, r->sortingOrder(),
                               (bounds.center - eye).sqrMagnitude(), r->instanceId()});
  }
  std::sort(scratch.entries.begin(), scratch.entries.end(),
            [](const SortEntry& a, const SortEntry& b) {
              if (a.queue != b.queue) return a.queue < b.queue;
              if (a.order != b.order) return a.order < b.order;
              // The queues are equal here, so checking one is enough. Squared distances 4 and 9
              // draw as 4, 9 when opaque and as 9, 4 when blended.
              if (a.distance != b.distance) {
                // Opaque: nearest first to save shading; blended: farthest first to compose.
                return a.queue <= renderQueue::kGeometryLast ? a.distance < b.distance
                                                             : a.distance > b.distance;
              }
              return a.id < b.id;
            });
  for (const SortEntry& e : scratch.entries) scratch.visible.push_back(e.renderer);
}

bool RenderPipeline::inView(const CulledView& view, int layer, const Bounds& bounds) {
  // The range check comes first, so no bit is ever formed for an invalid layer.
  if (layer < 0 || layer >= Layers::kCount || (view.mask & layerBit(layer)) == 0) return false;
  for (int i = 0; i < view.planeSets; ++i) {
    // One matching set is enough, so an object that only one eye sees still counts.
    if (testPlanesAABB(view.planes[static_cast<std::size_t>(i)], bounds)) return true;
  }
  return false;
}

// Tests the renderer's present bounds and layer against the recorded views, so if it has moved
// since, the answer follows where it is now.
void RenderPipeline::catchUpVisibility(const Renderer& renderer) {
  Bounds bounds;
  if (!renderer.worldBounds(bounds)) return;
  const int layer = renderer.sceneObject().layer();
  // The views of one step that came after the renderer was enabled; those that tested every
  // renderer have already marked it.
  const auto seenIn = [&](const std::vector<CulledView>& views, std::int64_t step) {
    if (renderer.enlistedStep_ > step) return false;
    // A renderer added in step 7 after two views starts at view 2 for step 7, from 0 for step 8,
    // and is never seen in step 6.
    const std::size_t first = renderer.enlistedStep_ == step ? renderer.enlistedView_ : 0;
    for (std::size_t i = first; i < views.size(); ++i) {
      if (!views[i].listed && inView(views[i], layer, bounds)) return true;
    }
    return false;
  };
  // During a step the last finished one is renderIndex_ − 1, with its views in previousViews_.
  // Between steps views_ still holds them.
  const std::int64_t finished = isRendering() ? renderIndex_ - 1 : renderIndex_;
  if (seenIn(isRendering() ? previousViews_ : views_, finished)) {
    // The maximum keeps a later mark from being overwritten by an older step.
    renderer.lastSeenRender_ = std::max(renderer.lastSeenRender_, finished);
  }
  if (isRendering() && seenIn(views_, renderIndex_)) renderer.lastSeenRender_ = renderIndex_;
}

void RenderPipeline::runImageEffects() {
  if (effects_.empty()) return;
  auto& pool = world_.service<RenderTexturePool>();
  for (PendingEffect& effect : effects_) {
    RenderTexture* current = effect.source.get();
    if (current == nullptr) continue;
    // If the camera is gone, its image is still copied out, just without effects.
    if (Camera* camera = effect.camera.get()) {
      const auto& components = camera->sceneObject().components();
      // Index walk: an effect may add components.
      for (std::size_t i = 1; i < components.size(); ++i) {
        Component& c = *components[i];
        if (!c.isAlive() || !c.isActiveAndEnabled() || !c.wantsRenderImage()) continue;
        // Each effect reads current and writes next, then current is released, so a chain holds
        // two buffers at a time however long it is. With two effects, S goes to A, A to B, and B
        // is copied out.
        RenderTexture* next = pool.getTemporary(current->descriptor());
        c.onRenderImage(current, next);
        if (!c.wantsRenderImage()) {
          // It turned out not to filter images (the base callback ran): keep the input.
          pool.releaseTemporary(next);
          continue;
        }
        pool.releaseTemporary(current);
        current = next;
      }
    }
    RenderTexture* destination = effect.destination.get();
    // With neither a target nor the screen to write to, the image is dropped, but its buffer still
    // returns to the pool.
    if (destination || effect.toScreen) {
      if (destination && !destination->isCreated()) destination->create();
      backend_->blit(current, destination, nullptr);
    }
    pool.releaseTemporary(current);
  }
  effects_.clear();
}

// Creates the destination's storage on first use, so callers may pass a texture that has none yet.
void RenderPipeline::blit(RenderTexture* source, RenderTexture* destination, Material* material) {
  if (destination && !destination->isCreated()) destination->create();
  backend_->blit(source, destination, material);
}

bool RenderPipeline::readPixels(RenderTexture* source, int x, int y, int width, int height,
                                Texture2D& destination, int destX, int destY) {
  return backend_->readPixels(source, x, y, width, height, destination, destX, destY);
}

}  // namespace engine
