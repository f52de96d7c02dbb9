// The scene side of rendering, run in the world's render step: cameras in ascending depth each
// raise beginCameraRendering, cull the registered renderers against their frustum and layer mask,
// sort them and hand them to the back end; image effects run after all cameras. Cameras,
// renderers, lights and texts register while enabled, so no frame scans the scene.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"
#include "engine/math/bounds.h"
#include "engine/math/plane.h"
#include "engine/render/render_backend.h"

namespace engine {

class Renderer;
class Light;
class Text;
class RenderTexturePool;
class RenderSettings;
class QualitySettings;
class RenderPipeline;

// Handed to the camera events; lets a listener render another camera right now.
class RenderContext {
 public:
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  RenderPipeline& pipeline() const { return pipeline_; }
  RenderBackend& backend() const;
  std::int64_t frame() const { return frame_; }
  // The innermost camera being rendered, or null between cameras.
  Camera* camera() const { return camera_; }

 private:
  friend class RenderPipeline;
  RenderContext(RenderPipeline& pipeline, std::int64_t frame)
      : pipeline_(pipeline), frame_(frame) {}

  RenderPipeline& pipeline_;
  std::int64_t frame_;
  Camera* camera_ = nullptr;
};

class RenderPipeline : public System {
 public:
  // Pipeline-wide defaults that cameras may override through CameraPipelineSettings.
  struct Settings {
    bool requireDepthTexture = false;
    bool requireOpaqueTexture = false;
    bool supportsShadows = true;
    int msaaSamples = 1;
    // Samples of the headset's eye buffers, which stereo cameras draw to.
    int eyeMsaaSamples = 4;
  };

  explicit RenderPipeline(World& world);
  ~RenderPipeline() override;

  // Late, so systems that move cameras or set their matrices in their own render() come first.
  int order() const override { return 1000; }
  void render() override;

  RenderBackend& backend() const { return *backend_; }
  // Null puts the recording back end back. Set it before creating GPU resources, and not from
  // within a render event.
  void setBackend(std::unique_ptr<RenderBackend> backend);

  Settings& settings() { return settings_; }
  // The output size used without a target texture (image-effect buffers, pixel sizes).
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void setScreenSize(int width, int height);

  Event<RenderContext&> beginFrameRendering;
  Event<RenderContext&> endFrameRendering;
  Event<RenderContext&, Camera&> beginCameraRendering;
  Event<RenderContext&, Camera&> endCameraRendering;

  // Renders one camera now (raising its own begin and end events), typically from within
  // another camera's begin event. Disabled cameras may be rendered this way.
  void renderSingleCamera(RenderContext& context, Camera& camera);
  // Copies source to destination (null: the screen), through material when given.
  void blit(RenderTexture* source, RenderTexture* destination, Material* material = nullptr);
  bool readPixels(RenderTexture* source, int x, int y, int width, int height,
                  Texture2D& destination, int destX = 0, int destY = 0);

  // Counts render steps; a renderer seen in step N reads as visible until step N + 1 begins.
  std::int64_t renderIndex() const { return renderIndex_; }
  bool isRendering() const { return context_ != nullptr; }

  // Enabled cameras, renderers, lights and texts (in no particular order).
  std::span<Camera* const> cameras() const { return cameras_; }
  std::span<Renderer* const> renderers() const { return renderers_; }
  std::span<Light* const> lights() const { return lights_; }
  std::span<Text* const> texts() const { return texts_; }
  // See Camera::main.
  Camera* mainCamera();

  // --- Registration, called by the components themselves ---
  void add(Camera& camera);
  void remove(Camera& camera);
  void add(Renderer& renderer);
  void remove(Renderer& renderer);
  void add(Light& light);
  void remove(Light& light);
  void add(Text& text);
  void remove(Text& text);

 private:
  friend class Renderer;
  struct SortEntry {
    Renderer* renderer;
    int queue;
    int order;
    float distance;
    int id;
  };
  // Per nesting level, so a camera rendered inside another's event keeps its own lists.
  struct Scratch {
    std::vector<SortEntry> entries;
    std::vector<Renderer*> visible;
  };
  // The frustum and mask one camera culled with in a render step, and whether it tested every
  // renderer (a listing back end) or only those asked about.
  struct CulledView {
    std::array<std::array<Plane, 6>, 2> planes;
    int planeSets;
    LayerMask mask;
    bool listed;
  };
  struct PendingEffect {
    Ref<Camera> camera;
    Ref<RenderTexture> source;
    Ref<RenderTexture> destination;
    bool toScreen;
  };

  template <class T>
  void enlist(std::vector<T*>& list, T& item);
  template <class T>
  void delist(std::vector<T*>& list, T& item);

  void renderCamera(RenderContext& context, Camera& camera, bool topLevel);
  void cull(Camera& camera, const CameraRenderData& data, Scratch& scratch);
  static bool inView(const CulledView& view, int layer, const Bounds& bounds);
  // For a renderer asked about for the first time: marks it seen where the cameras of the last
  // step and of this one so far would have seen it.
  void catchUpVisibility(const Renderer& renderer);
  bool wantsImageEffects(const Camera& camera) const;
  void runImageEffects();
  RenderTexture* depthNormalsFor(const RenderTexture* target);
  Scratch& scratchFor(int nesting);

  World& world_;
  RenderSettings& renderSettings_;
  QualitySettings& quality_;
  std::unique_ptr<RenderBackend> backend_;
  Settings settings_;
  int screenWidth_ = 1024;
  int screenHeight_ = 1024;

  std::vector<Camera*> cameras_;
  std::vector<Renderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<Text*> texts_;

  std::int64_t renderIndex_ = 0;
  RenderContext* context_ = nullptr;
  int nesting_ = 0;
  std::vector<Camera*> sortedCameras_;
  std::vector<std::unique_ptr<Scratch>> scratch_;
  // The views of this render step (the last one while none runs) and of the step before.
  std::vector<CulledView> views_, previousViews_;
  std::vector<PendingEffect> effects_;
  // Depth-and-normals textures of this render step, given back when it ends.
  std::vector<Ref<RenderTexture>> depthNormals_;
  // Copied, so lines added while rendering (they show next frame) cannot move what is drawn.
  std::vector<DebugLine> debugLines_;

  Camera* mainCamera_ = nullptr;
  std::int64_t mainCameraFrame_ = -1;
};

}  // namespace engine
