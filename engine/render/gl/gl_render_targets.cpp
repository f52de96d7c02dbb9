// Render targets and display buffers: their storage, blits between them, reading their pixels
// back and showing the display in a window.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/image.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

RenderTextureDescriptor displayDescriptor(int width, int height, int samples) {
  RenderTextureDescriptor d;
  d.width = width;
  d.height = height;
  // Depth is requested even for a buffer that only receives blits, because cameras draw into the
  // same buffers.
  d.depthBits = 24;
  d.antiAliasing = samples;
  return d;
}

}  // namespace

// --- Resources ---------------------------------------------------------------------------------

bool GlRenderBackend::State::createTarget(RenderTexture& texture) {
  device->makeCurrent();
  UploadUnitScope unit;
  std::string error;
  auto target = GlRenderTarget::create(device, texture.descriptor(), error);
  if (!target) {
    world.logger().error("Render texture '" + texture.name() + "' cannot be created: " + error);
    return false;
  }
  applyGlSampler(target->texture(), texture, target->descriptor().useMipMap, device->caps());
  // Set before the move below, after which `target` is null and the texture owns the storage.
  target->samplerVersion = texture.version();
  texture.setBackendResource(std::move(target));
  // Storage a former back end made may have switched contexts while it was freed.
  device->makeCurrent();
  return true;
}

// Finds this device's storage for a texture, making it if needed. Null means that the texture is
// not created or that its storage could not be made. Storage from another device is replaced, not
// copied, so its old content does not carry over.
GlRenderTarget* GlRenderBackend::State::targetOf(RenderTexture& texture) {
  auto* target = dynamic_cast<GlRenderTarget*>(texture.backendResource());
  if (target != nullptr && target->device() == device.get()) return target;
  // Created by another back end (or not at all): this one makes its own storage.
  if (!texture.isCreated() || !createTarget(texture)) return nullptr;
  // Asked for again because createTarget gave ownership to the texture and invalidated the pointer
  // read above.
  return dynamic_cast<GlRenderTarget*>(texture.backendResource());
}

// Returns the buffer in `slot`, rebuilt when size or sample count differs from what is asked. A
// rebuild loses the picture and invalidates pointers to the old buffer; a failure leaves the slot
// empty and returns null, so the next call tries again.
GlRenderTarget* GlRenderBackend::State::displayTarget(std::unique_ptr<GlRenderTarget>& slot,
                                                      int width, int height, int samples) {
  const RenderTextureDescriptor wanted =
      RenderTexture::sanitized(displayDescriptor(width, height, samples));
  // Both sides are sanitized descriptors. Comparing with the raw request would rebuild the buffer
  // at every call whenever sanitizing had changed a value.
  if (slot && slot->descriptor() == wanted) return slot.get();
  // The old storage is released first, so two full-size buffers need not exist at once.
  slot.reset();
  std::string error;
  slot = GlRenderTarget::create(device, wanted, error);
  if (!slot) world.logger().error("The display buffer cannot be created: " + error);
  return slot.get();
}

// Draws `sourceRect` of the source, in 0..1 texture coordinates, over the whole destination. It
// expects the device's context to be current and leaves framebuffer and viewport changed; blit()
// restores both.
void GlRenderBackend::State::blitInto(GlRenderTarget& source, const Rect& sourceRect,
                                      GlRenderTarget& destination, Material* material) {
  // Sampling a texture while rendering into it gives undefined results in OpenGL.
  if (&source == &destination) {
    world.logger().warning("A blit cannot copy a render texture onto itself");
    return;
  }
  // A material without a shader falls back to the plain copy as well.
  Shader* shader =
      material && material->shader() ? material->shader() : shaders.find("Hidden/BlitCopy");
  GlProgram* program = shader ? programFor(*shader) : nullptr;
  if (program == nullptr) return;
  // The draw samples the source's texture, so multisampled content has to be resolved into it
  // first.
  source.resolve();
  glBindFramebuffer(GL_FRAMEBUFFER, destination.drawFramebuffer());
  glViewport(0, 0, destination.width(), destination.height());

  // One triangle over the destination, its uvs spanning the source rectangle.
  stream.clear();
  // The triangle overshoots so that the viewport cuts it to a full rectangle without a diagonal
  // seam. For the right half, {0.5, 0, 0.5, 1}, corner (2, 0) lands at clip x 3 with u 1.5; the
  // viewport's right edge, clip x 1, is halfway along and gets u 1.0.
  const Vector2 corners[3] = {{0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 2.0f}};
  for (const Vector2 c : corners) {
    const float u = sourceRect.x + c.x * sourceRect.width;
    const float v = sourceRect.y + c.y * sourceRect.height;
    stream.push_back({{c.x * 2.0f - 1.0f, c.y * 2.0f - 1.0f, 0.0f},
                      {0.0f, 0.0f, -1.0f},
                      {u, v},
                      {1.0f, 1.0f, 1.0f, 1.0f}});
  }
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.size() * sizeof(GlVertex)),
               stream.data(), GL_STREAM_DRAW);

  Pass pass;
  // A fresh serial keeps a program from taking the uniforms of an earlier camera pass for this
  // one's.
  pass.serial = ++passSerial;
  // The corners are already in clip space, so every matrix is the identity.
  pass.projection = pass.view = pass.viewProjection = pass.skyInverse = Matrix4x4::identity();
  pass.viewport = {0, 0, destination.width(), destination.height()};
  pass.target = &destination;
  Draw draw;
  draw.program = program;
  draw.material = material;
  draw.shader = shader;
  draw.vao = streamVao;
  draw.count = 3;
  draw.fullScreen = true;
  draw.mainTexture = source.texture();
  draw.mainWidth = source.width();
  draw.mainHeight = source.height();
  issue(draw, pass);
  destination.markDrawn();
}

// Reads a rectangle whose origin is the lower left, bottom row first. `out` is untouched when the
// rectangle or target is refused; an empty rectangle succeeds and empties it.
bool GlRenderBackend::State::readTarget(GlRenderTarget& target, int x, int y, int width, int height,
                                        std::vector<Color32>& out) {
  // The rectangle has to lie wholly inside: in a target 100 wide, x 60 with width 40 is accepted
  // and width 41 is refused, not cropped.
  if (!target.hasColor() || x < 0 || y < 0 || width < 0 || height < 0 ||
      x + width > target.width() || y + height > target.height()) {
    return false;
  }
  device->makeCurrent();
  target.resolve();
  GlFramebufferScope keep;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.resolvedFramebuffer());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Four bytes a pixel always meet the pack alignment of 4 set at start-up, so rows follow each
  // other without padding and index as row * width + column.
  if (!out.empty()) glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return true;
}

// --- The back end ------------------------------------------------------------------------------

void GlRenderBackend::blit(RenderTexture* source, RenderTexture* destination, Material* material) {
  State& s = *s_;
  if (!s.drawing && s.inFrame) return;
  s.device->makeCurrent();
  GlFramebufferScope keepFramebuffers;
  GLint viewport[4];
  // The scope above covers only the framebuffers, so the viewport is saved by hand and put back at
  // the end, whatever branch is taken.
  glGetIntegerv(GL_VIEWPORT, viewport);
  // No source means the screen buffer. Asking with its present sample count avoids a rebuild that
  // would throw away the picture about to be copied; a resized screen still forces one.
  GlRenderTarget* from = source ? s.targetOf(*source)
                                : s.displayTarget(s.screen, s.screenWidth, s.screenHeight,
                                                  s.screen ? s.screen->samples() : 1);
  if (from != nullptr) {
    const Rect whole{0.0f, 0.0f, 1.0f, 1.0f};
    if (destination != nullptr) {
      if (GlRenderTarget* to = s.targetOf(*destination)) {
        s.blitInto(*from, whole, *to, material);
        // The layout travels with the image, so a stereo picture passed through several textures
        // is still split between the eyes when it reaches the display.
        to->sideBySide = from->sideBySide;
      }
    } else if (from->sideBySide || s.stereoThisFrame) {
      // The display is the eye buffers: each takes its half of a side-by-side image (a stereo
      // camera's, through its image effects), or all of a mono one.
      for (std::size_t eye = 0; eye < 2; ++eye) {
        const float half = 0.5f * static_cast<float>(eye);
        // An existing eye buffer keeps its sample count; a new one takes the count last set by a
        // stereo camera drawing to the display.
        GlRenderTarget* to =
            s.displayTarget(s.eyes[eye], s.eyeWidth, s.eyeHeight,
                            s.eyes[eye] ? s.eyes[eye]->samples() : s.effects.eyeSamples);
        if (to == nullptr) continue;
        // Eye 0 reads u from 0 to 0.5 and eye 1 from 0.5 to 1.
        s.blitInto(*from, from->sideBySide ? Rect{half, 0.0f, 0.5f, 1.0f} : whole, *to, material);
      }
      // Later blits to the display this frame now go to the eyes too, even from a source that is
      // not side by side.
      s.stereoThisFrame = true;
    } else if (GlRenderTarget* to = s.displayTarget(s.screen, s.screenWidth, s.screenHeight,
                                                    s.screen ? s.screen->samples() : 1)) {
      s.blitInto(*from, whole, *to, material);
      s.screenThisFrame = true;
    }
  }
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

bool GlRenderBackend::createRenderTexture(RenderTexture& texture) {
  return s_->createTarget(texture);
}

void GlRenderBackend::releaseRenderTexture(RenderTexture& texture) {
  texture.setBackendResource(nullptr);
  // Freeing storage that belongs to another device can leave that device's context current.
  s_->device->makeCurrent();
}

bool GlRenderBackend::readPixels(RenderTexture* source, int x, int y, int width, int height,
                                 Texture2D& destination, int destX, int destY) {
  State& s = *s_;
  s.device->makeCurrent();
  if (source != nullptr && !source->isCreated()) return false;
  // The screen is read as it stands, not through displayTarget, so a read neither creates nor
  // resizes it; before anything has drawn there the read fails.
  GlRenderTarget* target = source ? s.targetOf(*source) : s.screen.get();
  if (target == nullptr) return false;
  std::vector<Color32> pixels;
  if (!s.readTarget(*target, x, y, width, height, pixels)) return false;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const int dx = destX + i, dy = destY + j;
      // Unlike the source rectangle, the destination is cropped: with destX -2 and width 4,
      // columns 0 and 1 are skipped and columns 2 and 3 land at 0 and 1.
      if (dx < 0 || dy < 0 || dx >= destination.width() || dy >= destination.height()) continue;
      destination.setPixel(
          dx, dy,
          toColor(pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(i)]));
    }
  }
  return true;
}

void GlRenderBackend::setEyeSize(int width, int height) {
  // Only the wish is stored. displayTarget notices the mismatch when an eye buffer is next needed,
  // and until then reads return the old size.
  s_->eyeWidth = std::max(width, 1);
  s_->eyeHeight = std::max(height, 1);
}

int GlRenderBackend::eyeWidth() const { return s_->eyeWidth; }
int GlRenderBackend::eyeHeight() const { return s_->eyeHeight; }

bool GlRenderBackend::readDisplay(StereoEye eye, Image& out) {
  State& s = *s_;
  // Left and Right serve directly as indices into the eye buffers.
  GlRenderTarget* target =
      eye == StereoEye::Mono ? s.screen.get() : s.eyes[static_cast<std::size_t>(eye)].get();
  if (target == nullptr) return false;
  // Into `out`'s own pixels, so a caller that reads every frame keeps one buffer; a failed read
  // leaves it as it was.
  if (!s.readTarget(*target, 0, 0, target->width(), target->height(), out.pixels)) return false;
  // The size comes from the buffer, which may still differ from the eye size last set.
  out.width = target->width();
  out.height = target->height();
  // A display has no alpha.
  for (Color32& p : out.pixels) p.a = 255;
  return true;
}

bool GlRenderBackend::readTexture(RenderTexture& texture, Image& out) {
  State& s = *s_;
  s.device->makeCurrent();
  if (!texture.isCreated()) return false;
  GlRenderTarget* target = s.targetOf(texture);
  if (target == nullptr) return false;
  // Filled locally and moved out on success, so a failure leaves `out` with its old size and
  // pixels.
  Image image;
  image.width = target->width();
  image.height = target->height();
  if (!s.readTarget(*target, 0, 0, image.width, image.height, image.pixels)) return false;
  out = std::move(image);
  return true;
}

// beginFrame clears the current flag, so last frame's flag keeps the answer steady until this
// frame's first stereo drawing.
bool GlRenderBackend::displayIsStereo() const { return s_->stereoThisFrame || s_->stereoLastFrame; }

void GlRenderBackend::presentToWindow(int width, int height, bool bothEyes) {
  State& s = *s_;
  s.device->makeCurrent();
  GlFramebufferScope keep;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // Both the clear and the framebuffer blits obey the scissor, so one left enabled would cut the
  // picture.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const auto show = [&](GlRenderTarget* target, int x0, int x1) {
    if (target == nullptr) return;
    // OpenGL does not scale a multisampled framebuffer while blitting, so the resolved one is
    // read.
    target->resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->resolvedFramebuffer());
    glBlitFramebuffer(0, 0, target->width(), target->height(), x0, 0, x1, height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
  };
  if (!displayIsStereo()) {
    show(s.screen.get(), 0, width);
  } else if (bothEyes) {
    // The halves share the edge width / 2, so an odd width leaves no gap: 101 gives 0 to 50 and 50
    // to 101.
    show(s.eyes[0].get(), 0, width / 2);
    show(s.eyes[1].get(), width / 2, width);
  } else {
    show(s.eyes[0].get(), 0, width);
  }
}

void GlRenderBackend::finish() {
  s_->device->makeCurrent();
  glFinish();
}

int GlRenderBackend::liveRenderTargets() const { return s_->device->counts().renderTargets; }

}  // namespace engine
