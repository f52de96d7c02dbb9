// Private to the GL back end: what drawing UI quads needs (the UI program, its vertex and quad
// index buffers, the glyph atlas's texture) and the scratch that on-screen texts are laid out
// into. Made on the first UI draw; only the back end's own files include this.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/gl_device.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_geometry.h"

namespace engine {

class Text;

struct GlUi {
  explicit GlUi(std::shared_ptr<GlDevice> device);
  GlUi(const GlUi&) = delete;
  GlUi& operator=(const GlUi&) = delete;
  ~GlUi();

  bool ok() const { return program != 0; }
  // Grows the quad index buffer to cover `quads` quads (bound to the vertex array).
  void coverQuads(std::size_t quads);

  std::shared_ptr<GlDevice> device;
  std::string log;  // why the program failed, when it did
  GLuint program = 0;
  GLint matrix = -1, image = -1, atlas = -1, atlasSize = -1, reach = -1;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::size_t indexedQuads = 0;
  GLuint atlasTexture = 0;
  std::uint64_t atlasVersion = 0;
  int atlasWidth = 0, atlasHeight = 0;

  // On-screen texts, laid out each frame.
  TextLayout layout;
  UiGeometry texts;
  std::vector<const Text*> textOrder;
};

}  // namespace engine
