// What the effect passes share: their programs and one triangle over a target rectangle.
#include "engine/render/gl/gl_effects.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/shader.h"

namespace engine {

GlEffectsState::GlEffectsState() = default;
GlEffectsState::~GlEffectsState() = default;

// The edges are rounded, not the size, so rectangles that share an edge meet without a gap or
// overlap. At width 100, the thirds 0 to 1/3 and 1/3 to 2/3 give x 0, width 33 and x 33, width 34.
// Parts outside the target are clamped away, and a rectangle wholly outside comes back with zero
// width or height.
PixelRect glPixelRect(const Rect& r, int width, int height) {
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  const int x0 = std::clamp(mathf::roundToInt(r.xMin() * w), 0, width);
  const int x1 = std::clamp(mathf::roundToInt(r.xMax() * w), 0, width);
  const int y0 = std::clamp(mathf::roundToInt(r.yMin() * h), 0, height);
  const int y1 = std::clamp(mathf::roundToInt(r.yMax() * h), 0, height);
  return {x0, y0, x1 - x0, y1 - y0};
}

void setGlLinearClamp(GLuint texture) {
  UploadUnitScope unit;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Builds the program on first use and again when the slot holds one from another device. A program
// that fails to compile stays in its slot, so the error is logged once and later calls return null
// without compiling again.
GlProgram* GlRenderBackend::State::effectProgram(std::unique_ptr<GlProgram>& slot,
                                                 const GlShaderSource& source) {
  if (!slot || slot->device() != device.get()) {
    slot = std::make_unique<GlProgram>(device, source, shaders.propertyNames());
    // Sampler units are stored in the program, so setting them once after linking is enough. The
    // passes must bind their source to unit 0 and bloom to unit 1; a program without one of these
    // samplers reports -1 and is left as it is.
    if (slot->ok()) {
      // The effect programs' own samplers (reflection leaves "mindful_" names alone).
      glUseProgram(slot->name());
      const GLint sourceUnit = glGetUniformLocation(slot->name(), "mindful_Source");
      if (sourceUnit >= 0) glUniform1i(sourceUnit, 0);
      const GLint bloomUnit = glGetUniformLocation(slot->name(), "mindful_Bloom");
      if (bloomUnit >= 0) glUniform1i(bloomUnit, 1);
      glUseProgram(0);
    } else {
      world.logger().error("The back end's program '" + std::string(source.name) +
                           "' does not compile: " + slot->log());
    }
    device->makeCurrent();
  }
  return slot->ok() ? slot.get() : nullptr;
}

// The caller binds the program, its textures and the blend state first, since none is set here.
// Depth testing, depth writes and culling are still off on return.
void GlRenderBackend::State::drawFullScreen(GlRenderTarget& target, const PixelRect& rect,
                                            bool replacesPixels) {
  const bool pixelsOnly = replacesPixels && rect.x == 0 && rect.y == 0 &&
                          rect.width == target.width() && rect.height == target.height();
  glBindFramebuffer(GL_FRAMEBUFFER,
                    pixelsOnly ? target.resolvedDrawFramebuffer() : target.drawFramebuffer());
  glViewport(rect.x, rect.y, rect.width, rect.height);
  glScissor(rect.x, rect.y, rect.width, rect.height);
  glEnable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  stream.clear();
  // The corners land at (-1,-1), (3,-1) and (-1,3) in clip space, so the viewport cuts out exactly
  // the rectangle, with texture coordinates 0 to 1 across it. One triangle has no diagonal where
  // two would meet.
  for (const Vector2 c : {Vector2{0.0f, 0.0f}, Vector2{2.0f, 0.0f}, Vector2{0.0f, 2.0f}}) {
    stream.push_back({{c.x * 2.0f - 1.0f, c.y * 2.0f - 1.0f, 0.0f},
                      {0.0f, 0.0f, -1.0f},
                      {c.x, c.y},
                      {1.0f, 1.0f, 1.0f, 1.0f}});
  }
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.size() * sizeof(GlVertex)),
               stream.data(), GL_STREAM_DRAW);
  glBindVertexArray(streamVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  if (pixelsOnly) {
    target.markResolvedDrawn();
  } else {
    target.markDrawn();
  }
  ++stats.drawCalls;
}

}  // namespace engine
