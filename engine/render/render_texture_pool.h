// Temporary render textures for passes that need a buffer for a moment (image effects, portal
// views): a released texture is handed out again to the next request with the same description,
// and textures nobody asked for in a while are destroyed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/texture.h"

namespace engine {

class RenderTexturePool : public System {
 public:
  // Released textures unused for this many frames are destroyed.
  static constexpr int kUnusedFramesBeforeFree = 15;

  explicit RenderTexturePool(World& world);
  ~RenderTexturePool() override;

  // A created texture of that description: a released one when there is one, else a new one.
  RenderTexture* getTemporary(int width, int height, int depthBits = 0,
                              RenderTextureFormat format = RenderTextureFormat::Default,
                              int antiAliasing = 1, bool useMipMap = false,
                              bool autoGenerateMips = false);
  RenderTexture* getTemporary(const RenderTextureDescriptor& descriptor);
  // Hands the texture back for reuse; textures not from this pool are refused with an error.
  void releaseTemporary(RenderTexture* texture);

  // Textures of the pool that exist (in use or not); destroyed ones drop out at once.
  std::size_t size() const;
  std::size_t inUseCount() const;
  // Destroys every released texture now.
  void releaseUnused();

  void endOfFrame() override;

 private:
  struct Entry {
    Ref<RenderTexture> texture;
    RenderTextureDescriptor descriptor;
    bool inUse;
    std::int64_t lastUsedFrame;
  };

  void prune();

  World& world_;
  std::vector<Entry> entries_;
  int created_ = 0;
};

}  // namespace engine
