// Private to the GL back end: draws a frame's GUI draw list into a framebuffer, GUI pixel (0, 0)
// at its top left. Dear ImGui serves underneath as the drawing and text-layout engine (its own
// context per back end, its built-in font); the draw data it makes is drawn with a small program
// of this back end, so no second GL loader comes in.
#pragma once

#include <epoxy/gl.h>

#include <functional>
#include <memory>
#include <string>

struct ImGuiContext;

namespace engine {

class GlDevice;
class GuiDrawList;
class Texture;

class GlGui {
 public:
  explicit GlGui(std::shared_ptr<GlDevice> device);
  GlGui(const GlGui&) = delete;
  GlGui& operator=(const GlGui&) = delete;
  ~GlGui();

  // False with error() saying why when the program does not build.
  bool ok() const { return program_ != 0; }
  const std::string& error() const { return error_; }

  // The GL texture that shows an engine texture (uploaded as needed).
  using TextureLookup = std::function<GLuint(Texture&)>;

  // Into `framebuffer`, which is width x height pixels.
  void draw(const GuiDrawList& list, const TextureLookup& textureFor, GLuint framebuffer, int width,
            int height);

 private:
  void build(const GuiDrawList& list, const TextureLookup& textureFor, int width, int height);
  void submit(int width, int height);

  std::shared_ptr<GlDevice> device_;
  ImGuiContext* context_ = nullptr;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, font_ = 0;
  GLint projection_ = -1, sampler_ = -1;
  std::string error_;
};

}  // namespace engine
