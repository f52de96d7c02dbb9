// The GL back end as the player uses it: makes the context (headless through EGL, or an SDL2
// window), installs the back end into the world's render pipeline with display buffers of a
// chosen size, and reads back or shows what was drawn.
#pragma once

#include <memory>
#include <string>

#include "engine/render/camera.h"

namespace engine {

class World;
class GlDevice;
class GlRenderBackend;
class RenderTexture;
struct Image;

class GlRenderer {
 public:
  enum class PresentLayout { LeftEye, BothEyes };

  static constexpr int kDefaultEyeSize = 512;

  // Null with `error` saying why when no context can be made. The screen size of the pipeline
  // becomes the eye size.
  static std::unique_ptr<GlRenderer> createHeadless(World& world, std::string& error,
                                                    int eyeWidth = kDefaultEyeSize,
                                                    int eyeHeight = kDefaultEyeSize);
  // A desktop window of width x height; the screen size follows the window.
  static std::unique_ptr<GlRenderer> createWindow(World& world, const std::string& title, int width,
                                                  int height, std::string& error,
                                                  int eyeWidth = kDefaultEyeSize,
                                                  int eyeHeight = kDefaultEyeSize);
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  // Puts the recording back end back. Destroy the renderer before its world.
  ~GlRenderer();

  // Null once something else replaced the back end in the pipeline.
  GlRenderBackend* backend() const;
  bool hasWindow() const;
  // GL_RENDERER of the context, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  const std::string& rendererName() const;

  void setEyeSize(int width, int height);
  int eyeWidth() const;
  int eyeHeight() const;

  // The last image of an eye buffer (Mono: the screen buffer), opaque RGBA8.
  bool readEye(StereoEye eye, Image& out) const;
  bool readTexture(RenderTexture& texture, Image& out) const;
  // Shows the display in the window and swaps; false without a window.
  bool present(PresentLayout layout = PresentLayout::BothEyes);
  // Waits for the GPU (benchmarks time whole frames with it).
  void finish();

 private:
  GlRenderer(World& world, std::shared_ptr<GlDevice> device, int eyeWidth, int eyeHeight);

  World& world_;
  std::shared_ptr<GlDevice> device_;
  GlRenderBackend* backend_;
};

}  // namespace engine
