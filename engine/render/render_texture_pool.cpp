/*
 * Lends out render textures by description and takes them back, keeping one entry per texture with
 * its description, an in-use flag and the frame it last changed hands. A request first looks for a
 * free entry with an equal description and creates a texture only when none fits. Releasing just
 * clears the flag; the texture itself goes later, in endOfFrame once it has been idle long enough,
 * or in releaseUnused at once. Entries refer to textures that can also be destroyed elsewhere, so
 * each loop tests the reference before using it.
 */
#include "engine/render/render_texture_pool.h"

#include <algorithm>
#include <string>

namespace engine {

RenderTexturePool::RenderTexturePool(World& world) : world_(world) {}

RenderTexturePool::~RenderTexturePool() = default;

// Drops entries whose texture is gone. It runs outside the loops over entries_, because erasing
// inside them would invalidate their iterators.
void RenderTexturePool::prune() {
  std::erase_if(entries_, [](const Entry& e) { return !e.texture; });
}

RenderTexture* RenderTexturePool::getTemporary(int width, int height, int depthBits,
                                               RenderTextureFormat format, int antiAliasing,
                                               bool useMipMap, bool autoGenerateMips) {
  return getTemporary(RenderTextureDescriptor{width, height, format, depthBits, antiAliasing,
                                              useMipMap, autoGenerateMips});
}

RenderTexture* RenderTexturePool::getTemporary(const RenderTextureDescriptor& wanted) {
  // Compare against what a texture would actually be made with (sample counts are rounded).
  const RenderTextureDescriptor descriptor = RenderTexture::sanitized(wanted);
  const std::int64_t frame = world_.time().frameCount();
  for (Entry& e : entries_) {
    // The description must match in full; a larger texture is not used for a smaller request.
    if (e.inUse || !e.texture || !(e.descriptor == descriptor)) continue;
    e.inUse = true;
    e.lastUsedFrame = frame;
    RenderTexture* t = e.texture.get();
    // A pooled texture may have lost its created state since it was last lent, and callers are
    // promised a created one.
    if (!t->isCreated()) t->create();
    return t;
  }
  // Clearing dead entries before adding one keeps the list from growing when textures were
  // destroyed outside the pool.
  prune();
  auto& texture = world_.createAsset<RenderTexture>(descriptor);
  // The counter goes up with each new texture and not on reuse, so the third one made at 256 by
  // 128 is named "TempBuffer 3 256x128" for good.
  texture.setName("TempBuffer " + std::to_string(++created_) + " " +
                  std::to_string(descriptor.width) + "x" + std::to_string(descriptor.height));
  texture.setHideFlags(HideFlags::HideAndDontSave);
  texture.create();
  entries_.push_back({Ref<RenderTexture>(texture), descriptor, true, frame});
  return &texture;
}

void RenderTexturePool::releaseTemporary(RenderTexture* texture) {
  // Null and already destroyed textures are ignored without an error.
  if (texture == nullptr || !texture->isAlive()) return;
  for (Entry& e : entries_) {
    if (e.texture == texture) {
      // Releasing the same texture twice ends here both times; the second call merely restarts its
      // idle count.
      e.inUse = false;
      e.lastUsedFrame = world_.time().frameCount();
      return;
    }
  }
  world_.logger().error("Attempting to release render texture '" + texture->name() +
                        "' that was not taken as a temporary");
}

std::size_t RenderTexturePool::size() const {
  // Counts live references instead of taking entries_.size(), since dead entries stay in the list
  // until the next prune.
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                [](const Entry& e) { return bool(e.texture); }));
}

std::size_t RenderTexturePool::inUseCount() const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const Entry& e) { return e.texture && e.inUse; }));
}

void RenderTexturePool::releaseUnused() {
  for (Entry& e : entries_) {
    if (!e.inUse && e.texture) world_.destroyImmediate(*e.texture);
  }
  prune();
}

void RenderTexturePool::endOfFrame() {
  const std::int64_t frame = world_.time().frameCount();
  bool any = false;
  for (Entry& e : entries_) {
    // Textures in use never age, however long they are held. One released in frame 100 survives
    // the end of frame 114 (14 frames idle) and is destroyed at the end of frame 115.
    if (e.inUse || !e.texture || frame - e.lastUsedFrame < kUnusedFramesBeforeFree) continue;
    world_.destroyImmediate(*e.texture);
    any = true;
  }
  if (any) prune();
}

}  // namespace engine
