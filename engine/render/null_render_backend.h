// The back end used when no GPU is attached (tests, headless runs): it draws nothing and records
// what it was asked to draw, so culling and ordering can be checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/render_backend.h"

namespace engine {

class NullRenderBackend : public RenderBackend {
 public:
  struct DrawRecord {
    Camera* camera;
    RenderTexture* target;
    bool stereo;
    int nesting;
    std::size_t firstRenderer;
    std::size_t rendererCount;
  };

  void beginFrame(const FrameInfo& frame) override;
  void drawCamera(const CameraRenderData& camera) override;
  bool drawsRenderers() const override { return recordsRenderers_; }
  // On by default; a run that never reads draws() turns it off, so no frame orders renderers
  // for nobody (the records then list no renderers).
  void setRecordsRenderers(bool on) { recordsRenderers_ = on; }
  bool recordsRenderers() const { return recordsRenderers_; }
  void blit(RenderTexture* source, RenderTexture* destination, Material* material) override;
  void endFrame() override;
  bool createRenderTexture(RenderTexture& texture) override;
  void releaseRenderTexture(RenderTexture& texture) override;
  // Fills the rectangle with the colour the source was last cleared to (black before that).
  bool readPixels(RenderTexture* source, int x, int y, int width, int height,
                  Texture2D& destination, int destX, int destY) override;

  // Cameras drawn in the current (or last finished) frame, in drawing order.
  const std::vector<DrawRecord>& draws() const { return draws_; }
  std::span<Renderer* const> renderers(const DrawRecord& record) const;
  // The last draw of that camera this frame, or null.
  const DrawRecord* lastDrawOf(const Camera& camera) const;
  int framesBegun() const { return framesBegun_; }
  int framesEnded() const { return framesEnded_; }
  int blitsThisFrame() const { return blits_; }
  int textsThisFrame() const { return texts_; }
  // Render textures whose storage this back end made and that still hold it.
  int liveRenderTextures() const { return *liveTextures_; }

 private:
  std::vector<DrawRecord> draws_;
  std::vector<Renderer*> renderers_;
  bool recordsRenderers_ = true;
  int framesBegun_ = 0;
  int framesEnded_ = 0;
  int blits_ = 0;
  int texts_ = 0;
  std::shared_ptr<int> liveTextures_ = std::make_shared<int>(0);
  Color screenColor_ = Color::black();
};

}  // namespace engine
