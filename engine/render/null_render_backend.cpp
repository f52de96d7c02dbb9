/*
 * Imitates drawing by keeping one colour per render texture and one for the screen. beginFrame
 * resets the per-frame records, drawCamera appends to them and applies solid clears, and blit
 * passes the colour on from source to destination. readPixels writes that colour out, so a clear
 * can be followed through a chain of blits. For camera targets, blits and reads, a null texture
 * means the screen.
 */
#include "engine/render/null_render_backend.h"

#include <memory>

#include "engine/render/texture.h"

namespace engine {

namespace {

struct NullTexture : BackendResource {
  // Shared so a texture outliving a replaced back end does not count into freed memory.
  explicit NullTexture(std::shared_ptr<int> counter) : live(std::move(counter)) { ++*live; }
  ~NullTexture() override { --*live; }
  Color cleared = Color::black();
  std::shared_ptr<int> live;
};

// Null for the screen, for a texture without storage and for storage of another type; callers read
// the last two as black and skip them when writing.
NullTexture* stateOf(RenderTexture* texture) {
  return texture ? dynamic_cast<NullTexture*>(texture->backendResource()) : nullptr;
}

}  // namespace

void NullRenderBackend::beginFrame(const FrameInfo& frame) {
  ++framesBegun_;
  // The records outlast endFrame so they can be read after it; clearing them here ends the life of
  // spans and record pointers handed out earlier.
  draws_.clear();
  renderers_.clear();
  blits_ = 0;
  texts_ = static_cast<int>(frame.texts.size());
}

void NullRenderBackend::drawCamera(const CameraRenderData& camera) {
  // The start index must be taken before the insert below: cameras with 3 and then 2 renderers get
  // the ranges (0, 3) and (3, 2).
  draws_.push_back({camera.camera, camera.target, camera.stereo, camera.nesting, renderers_.size(),
                    camera.renderers.size()});
  renderers_.insert(renderers_.end(), camera.renderers.begin(), camera.renderers.end());
  if (camera.clearFlags != CameraClearFlags::SolidColor) return;
  if (camera.target == nullptr) {
    screenColor_ = camera.backgroundColor;
  } else if (NullTexture* t = stateOf(camera.target)) {
    t->cleared = camera.backgroundColor;
  }
}

void NullRenderBackend::blit(RenderTexture* source, RenderTexture* destination, Material*) {
  ++blits_;
  const Color c =
      source ? (stateOf(source) ? stateOf(source)->cleared : Color::black()) : screenColor_;
  if (destination == nullptr) {
    screenColor_ = c;
  } else if (NullTexture* t = stateOf(destination)) {
    t->cleared = c;
  }
}

void NullRenderBackend::endFrame() { ++framesEnded_; }

bool NullRenderBackend::createRenderTexture(RenderTexture& texture) {
  texture.setBackendResource(std::make_unique<NullTexture>(liveTextures_));
  return true;
}

void NullRenderBackend::releaseRenderTexture(RenderTexture& texture) {
  texture.setBackendResource(nullptr);
}

bool NullRenderBackend::readPixels(RenderTexture* source, int x, int y, int width, int height,
                                   Texture2D& destination, int destX, int destY) {
  if (source && !source->isCreated()) return false;
  if (x < 0 || y < 0 || width < 0 || height < 0) return false;
  if (source && (x + width > source->width() || y + height > source->height())) return false;
  const NullTexture* state = stateOf(source);
  const Color c = source ? (state ? state->cleared : Color::black()) : screenColor_;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const int dx = destX + i, dy = destY + j;
      // Pixels beyond the destination's width or height are dropped, and the read still succeeds.
      if (dx < destination.width() && dy < destination.height()) destination.setPixel(dx, dy, c);
    }
  }
  return true;
}

std::span<Renderer* const> NullRenderBackend::renderers(const DrawRecord& record) const {
  return {renderers_.data() + record.firstRenderer, record.rendererCount};
}

const NullRenderBackend::DrawRecord* NullRenderBackend::lastDrawOf(const Camera& camera) const {
  // Searched backwards, so that of several draws of one camera the latest is found.
  for (auto it = draws_.rbegin(); it != draws_.rend(); ++it) {
    if (it->camera == &camera) return &*it;
  }
  return nullptr;
}

}  // namespace engine
