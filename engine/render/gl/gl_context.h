// An OpenGL 3.3+ core context: headless through EGL (Mesa's surfaceless platform, else an EGL
// device; drawing goes to framebuffer objects only) or in an SDL2 desktop window. No GL, EGL or
// SDL header leaks out of here.
#pragma once

#include <memory>
#include <string>

namespace engine {

class GlContext {
 public:
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  ~GlContext();

  // Null with `error` saying why when no context can be made. The context is current afterwards.
  static std::unique_ptr<GlContext> createHeadless(std::string& error);
  // A window of the given size in pixels with its own context; the caller pumps its SDL events.
  static std::unique_ptr<GlContext> createWindow(const std::string& title, int width, int height,
                                                 std::string& error);

  // Cheap when already current.
  bool makeCurrent();
  bool hasWindow() const;
  // Whether the window is drawn off-screen because there is no display to show it on.
  bool windowOffscreen() const;
  // Drawable size of the window (0 headless).
  int windowWidth() const;
  int windowHeight() const;
  void swapBuffers();

  // GL_VERSION and GL_RENDERER, e.g. "4.5 (Core Profile) Mesa ..." and "llvmpipe (...)".
  const std::string& version() const { return version_; }
  const std::string& renderer() const { return renderer_; }

 private:
  struct Impl;
  explicit GlContext(std::unique_ptr<Impl> impl);
  bool checkVersion(std::string& error);

  std::unique_ptr<Impl> impl_;
  std::string version_;
  std::string renderer_;
};

}  // namespace engine
