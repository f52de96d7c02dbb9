// The OpenGL render back end: draws the cameras the pipeline hands it into their target textures
// or the display (a screen buffer, or one buffer per eye for stereo cameras, each eye in its own
// pass), with the built-in shaders' GLSL programs, forward lighting, skies, lines and particles.
// GPU copies of meshes, images and render textures are made on demand and live in the engine
// objects' back-end slots. No GL header is visible here.
#pragma once

#include <memory>

#include "engine/render/render_backend.h"

namespace engine {

class World;
class GlDevice;
class GuiDrawList;
struct Image;

class GlRenderBackend final : public RenderBackend {
 public:
  struct Stats {
    int cameras = 0;    // drawCamera calls this frame
    int passes = 0;     // camera passes (a stereo camera makes two)
    int drawCalls = 0;  // meshes, lines, particles, skies and blits
  };

  // Display buffers start at the eye size; the screen buffer follows the pipeline's screen size.
  GlRenderBackend(World& world, std::shared_ptr<GlDevice> device, int eyeWidth, int eyeHeight);
  ~GlRenderBackend() override;

  void beginFrame(const FrameInfo& frame) override;
  void drawCamera(const CameraRenderData& camera) override;
  void blit(RenderTexture* source, RenderTexture* destination, Material* material) override;
  void endFrame() override;
  bool createRenderTexture(RenderTexture& texture) override;
  void releaseRenderTexture(RenderTexture& texture) override;
  bool readPixels(RenderTexture* source, int x, int y, int width, int height,
                  Texture2D& destination, int destX, int destY) override;

  // Size of each eye buffer; takes effect at the next stereo camera.
  void setEyeSize(int width, int height);
  int eyeWidth() const;
  int eyeHeight() const;

  // A display buffer as the display shows it (opaque): Left or Right eye, Mono the screen.
  bool readDisplay(StereoEye eye, Image& out);
  // A render texture's pixels, alpha included.
  bool readTexture(RenderTexture& texture, Image& out);
  // Some camera drew to the eye buffers in the current or the last finished frame.
  bool displayIsStereo() const;
  // Draws the display into the current window framebuffer of that size: the left eye, or both
  // side by side, or the screen buffer when no camera drew in stereo.
  void presentToWindow(int width, int height, bool bothEyes);
  // Draws a frame's GUI draw list over what the window shows (after presentToWindow), or into a
  // render texture (false when it has no colour storage); GUI pixel (0, 0) is the top left.
  void drawGuiToWindow(const GuiDrawList& list, int width, int height);
  bool drawGui(const GuiDrawList& list, RenderTexture& target);
  // Blocks until the GPU has finished every command so far.
  void finish();
  // While off, cameras and blits are accepted but nothing is drawn: a headless run that only
  // wants a picture now and then skips the GPU's work in the frames between. Blits outside the
  // render step (custom render texture updates, whose content carries from frame to frame)
  // still run.
  void setDrawing(bool on);
  bool drawing() const;
  // Frames it will not draw need no ordered list of renderers.
  bool drawsRenderers() const override { return drawing(); }

  const Stats& stats() const;
  // GPU storage alive on this back end's device: render textures and display buffers.
  int liveRenderTargets() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace engine
