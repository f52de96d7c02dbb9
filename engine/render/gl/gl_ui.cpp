// UI quads: world-space canvases inside camera passes, and screen-space canvases and on-screen
// texts over each display buffer drawn this frame, after every camera and image effect. Images
// sample their texture; glyphs the glyph atlas's distance field, with the outline grown outward
// from the glyph's edge.
#include "engine/render/gl/gl_ui.h"

#include <cstddef>
#include <span>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/canvas_renderer.h"
#include "engine/render/fonts.h"
#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/gl/gl_shader_stage.h"
#include "engine/render/render_pipeline.h"

namespace engine {

namespace {

// The locations here must match the attribute indices the GlUi constructor sets up. The texture
// coordinates pass through unscaled: the fragment stage takes them as 0..1 for images but as atlas
// texels for glyphs, which it divides by u_atlasSize.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_outlineColor;
layout(location = 4) in vec2 a_params;

uniform mat4 u_matrix;

out vec2 v_uv;
out vec4 v_color;
out vec4 v_outlineColor;
out vec2 v_params;

void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_outlineColor = a_outlineColor;
  v_params = a_params;
  gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

// The field holds 128 on the glyph's edge and moves by 128 over the atlas's spread, so d runs
// from -1 (a spread outside) to 1 (a spread inside). The outline reaches `reach` of that spread
// at full width.
constexpr const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec4 v_outlineColor;
in vec2 v_params;  // x: 1 for glyphs; y: outline width 0..1

uniform sampler2D u_image;
uniform sampler2D u_atlas;
uniform vec2 u_atlasSize;
uniform float u_reach;

out vec4 o_color;

void main() {
  if (v_params.x < 0.5) {
    o_color = texture(u_image, v_uv) * v_color;
    return;
  }
  float d = (texture(u_atlas, v_uv / u_atlasSize).r * 255.0 - 128.0) / 128.0;
  float w = max(fwidth(d), 1e-5);
  float faceAlpha = v_color.a * clamp(d / w + 0.5, 0.0, 1.0);
  float grow = v_params.y * u_reach;
  if (grow <= 0.0) {
    o_color = vec4(v_color.rgb, faceAlpha);
    return;
  }
  float outlineAlpha =
      v_outlineColor.a * clamp((d + grow) / w + 0.5, 0.0, 1.0) * (1.0 - faceAlpha);
  float alpha = faceAlpha + outlineAlpha;
  vec3 rgb = alpha > 0.0 ? (v_color.rgb * faceAlpha + v_outlineColor.rgb * outlineAlpha) / alpha
                         : v_color.rgb;
  o_color = vec4(rgb, alpha);
}
)";

// Of the field's reach, how much a full-width outline takes (the rest keeps its edge smooth).
constexpr float kOutlineReach = 0.75f;

// Pixels of a reference size onto the whole target: x and y 0 at the bottom left.
Matrix4x4 pixelMatrix(int width, int height) {
  // Scales 0..size to 0..2, then shifts by -1 into clip space: at width 800, x = 0 gives -1, 400
  // gives 0 and 800 gives 1. z passes through unchanged.
  Matrix4x4 m = Matrix4x4::identity();
  m(0, 0) = 2.0f / static_cast<float>(width);
  m(1, 1) = 2.0f / static_cast<float>(height);
  m(0, 3) = -1.0f;
  m(1, 3) = -1.0f;
  return m;
}

}  // namespace

// The buffers and vertex array are made even when the program fails to link, so the destructor can
// delete them without a check; ok() reports the program alone.
GlUi::GlUi(std::shared_ptr<GlDevice> d) : device(std::move(d)) {
  device->makeCurrent();
  const GLuint vertex = compileGlStage(GL_VERTEX_SHADER, kVertex, log);
  const GLuint fragment = compileGlStage(GL_FRAGMENT_SHADER, kFragment, log);
  program = linkGlProgram(vertex, fragment, log);
  if (program != 0) {
    matrix = glGetUniformLocation(program, "u_matrix");
    image = glGetUniformLocation(program, "u_image");
    atlas = glGetUniformLocation(program, "u_atlas");
    atlasSize = glGetUniformLocation(program, "u_atlasSize");
    reach = glGetUniformLocation(program, "u_reach");
    glUseProgram(program);
    // Sampler units and the reach stay with the program, so they are set once, while it is in use.
    // drawUi relies on image at unit 0 and atlas at unit 1.
    glUniform1i(image, 0);
    glUniform1i(atlas, 1);
    glUniform1f(reach, kOutlineReach);
    glUseProgram(0);
  }

  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  // Colours are stored as bytes and normalised on fetch, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        at(offsetof(UiVertex, outlineColor)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, glyph)));
  // The vertex array records the index buffer binding, so this must happen while it is bound. It
  // does not record the GL_ARRAY_BUFFER binding, which is why drawUi binds the vertex buffer
  // again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBindVertexArray(0);
}

GlUi::~GlUi() {
  // GL deletes names in the current context, so the device's must be current first; the shared
  // pointer keeps the device alive until this body is done.
  device->makeCurrent();
  if (program != 0) glDeleteProgram(program);
  if (atlasTexture != 0) glDeleteTextures(1, &atlasTexture);
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ibo);
  glDeleteVertexArrays(1, &vao);
}

// Quad indices follow one fixed pattern, so they are rebuilt only when more quads are needed than
// before. Growing leaves no vertex array bound.
void GlUi::coverQuads(std::size_t quads) {
  if (quads <= indexedQuads) return;
  // Capacity starts at 256 quads and doubles: a first call for 300 builds 512 quads, which is 3072
  // indices.
  std::size_t n = indexedQuads == 0 ? 256 : indexedQuads;
  while (n < quads) n *= 2;
  std::vector<GLuint> indices(n * 6);
  for (std::size_t q = 0; q < n; ++q) {
    const auto v = static_cast<GLuint>(q * 4);
    // Two triangles share the diagonal from corner v to v + 2; quad 1 gives 4, 5, 6, 6, 7, 4.
    // Vertices must therefore come four to a quad, in order around it.
    const GLuint quad[6] = {v, v + 1, v + 2, v + 2, v + 3, v};
    for (std::size_t k = 0; k < 6; ++k) indices[q * 6 + k] = quad[k];
  }
  glBindVertexArray(vao);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
               indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  indexedQuads = n;
}

// --- The back end's side -----------------------------------------------------------------------

GlUi* GlRenderBackend::State::uiState() {
  // A failed GlUi is kept too, so the error is logged once and later calls return null without
  // compiling again.
  if (!ui) {
    ui = std::make_unique<GlUi>(device);
    if (!ui->ok()) world.logger().error("UI cannot be drawn: " + ui->log);
    device->makeCurrent();
  }
  return ui->ok() ? ui.get() : nullptr;
}

// Draws a world-space canvas inside a camera pass. Vertices go from canvas space to world and then
// to clip space, and depth is tested only if the pass has a target with a depth buffer.
void GlRenderBackend::State::drawCanvas(const CanvasRenderer& canvas, const Pass& pass) {
  const UiGeometry& geometry = canvas.geometry();
  if (geometry.empty()) return;
  const Matrix4x4 matrix = pass.viewProjection * canvas.transform().localToWorldMatrix();
  drawUi(geometry, matrix, &pass, pass.target != nullptr && pass.target->hasDepth());
}

// Shared by world canvases, screen canvases and texts. It sets the blend, depth, cull and colour
// mask state it depends on, whatever was drawn before, and uploads the geometry anew on each call.
void GlRenderBackend::State::drawUi(const UiGeometry& geometry, const Matrix4x4& matrix,
                                    const Pass* pass, bool depthTest) {
  GlUi* u = uiState();
  if (u == nullptr || geometry.empty()) return;
  // Must run before the size uniform is set, since it may upload a grown atlas and change its
  // recorded size. Without a font service the size stays 0, and the clamp to 1 below keeps the
  // shader from dividing by zero.
  const GLuint atlasName = glyphAtlasTexture(*u);

  glUseProgram(u->program);
  glUniformMatrix4fv(u->matrix, 1, GL_FALSE, matrix.data());
  glUniform2f(u->atlasSize, static_cast<float>(std::max(u->atlasWidth, 1)),
              static_cast<float>(std::max(u->atlasHeight, 1)));
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
  // 0.75, where GL_SRC_ALPHA would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // Without depth writes, quads in one plane cannot hide each other; later ones blend over earlier
  // ones in list order.
  glDepthMask(GL_FALSE);
  // Leaves quads visible from behind and when a transform mirrors them.
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  const auto& vertices = geometry.vertices();
  glBindVertexArray(u->vao);
  u->coverQuads(geometry.quadCount());
  // Bound again because coverQuads unbinds it whenever it grows the index buffer.
  glBindVertexArray(u->vao);
  glBindBuffer(GL_ARRAY_BUFFER, u->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
               vertices.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, atlasName);
  for (const UiBatch& batch : geometry.batches()) {
    if (batch.quadCount == 0) continue;
    int width = 0, height = 0;
    const GLuint image = textureOf(batch.texture.get(), pass, width, height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, image);
    // The last argument is a byte offset into the index buffer: a batch starting at quad 10 skips
    // 60 indices, or 240 bytes.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(batch.firstQuad) * 6 *
                                                 sizeof(GLuint)));
    ++stats.drawCalls;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
}

// Lays the texts out once, then draws the same canvases and texts over each target shown this
// frame.
void GlRenderBackend::State::drawOverlays() {
  auto* registry = world.findService<CanvasRegistry>();
  auto* pipeline = world.findService<RenderPipeline>();
  const std::span<CanvasRenderer* const> canvases =
      registry ? registry->screenCanvases() : std::span<CanvasRenderer* const>{};
  const std::span<Text* const> texts = pipeline ? pipeline->texts() : std::span<Text* const>{};
  // Returning before uiState() means that a world without UI never builds the program.
  if (canvases.empty() && texts.empty()) return;
  GlUi* u = uiState();
  if (u == nullptr) return;
  layoutScreenTexts(*u, texts);

  GlRenderTarget* targets[3] = {};
  int count = 0;
  // At most two eyes and the screen, which is what the array of three holds.
  if (stereoThisFrame) {
    targets[count++] = eyes[0].get();
    targets[count++] = eyes[1].get();
  }
  if (screenThisFrame) targets[count++] = screen.get();
  GlFramebufferScope keep;
  for (int i = 0; i < count; ++i) {
    GlRenderTarget* target = targets[i];
    if (target == nullptr || !target->hasColor()) continue;
    glBindFramebuffer(GL_FRAMEBUFFER, target->drawFramebuffer());
    glViewport(0, 0, target->width(), target->height());
    glDisable(GL_SCISSOR_TEST);
    for (const CanvasRenderer* canvas : canvases) {
      // The reference size, not the target's, spans the viewport, so a canvas stretches to fill
      // any target: with a reference width of 800, x = 400 lands on pixel 800 of a 1600-pixel
      // target.
      drawUi(canvas->geometry(), pixelMatrix(canvas->referenceWidth(), canvas->referenceHeight()),
             nullptr, false);
    }
    // Drawn after the canvases, so texts lie on top. The matrix uses the same screen size they
    // were laid out in.
    drawUi(u->texts, pixelMatrix(screenWidth, screenHeight), nullptr, false);
    target->markDrawn();
  }
}

}  // namespace engine
