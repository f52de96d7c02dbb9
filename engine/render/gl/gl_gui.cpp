// The GUI overlay: the frame's GUI draw list becomes Dear ImGui draw commands (rectangles, images,
// text laid out with its built-in font), which one small program draws with alpha blending and a
// scissor per clip rectangle.
#include "engine/render/gl/gl_gui.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/gl_resources.h"
#include "engine/render/gl/gl_shader_stage.h"
#include "engine/render/gui_draw_list.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// The attribute locations must match the indices that the GlGui constructor gives to position, uv
// and colour.
constexpr std::string_view kVertex = R"(#version 330 core
uniform mat4 uProjection;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Multiplying by the texture lets one program draw everything: solid rectangles sample a white
// texel of the font atlas and so keep their plain colour.
constexpr std::string_view kFragment = R"(#version 330 core
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Dear ImGui keeps one current context per process; each back end switches to its own.
class ContextScope {
 public:
  // The current context is read before the switch, so scopes can nest and each destructor puts
  // back what it found, which may be null.
  explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }

 private:
  ImGuiContext* previous_;
};

ImTextureID textureId(GLuint name) {
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name));
}

GLuint textureName(ImTextureID id) {
  return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(id));
}

// Red takes the lowest byte, the order Dear ImGui expects by default: opaque red is 0xFF0000FF. On
// a little-endian machine the bytes lie in memory as r, g, b, a, as the colour attribute reads
// them.
ImU32 packed(Color c) {
  const Color32 p = toColor32(c);
  return static_cast<ImU32>(p.r) | static_cast<ImU32>(p.g) << 8 | static_cast<ImU32>(p.b) << 16 |
         static_cast<ImU32>(p.a) << 24;
}

// This relies on the anchors being numbered row by row, three to a row: value 5 is column 2, row
// 1. Halved, these become the fractions 1 and 0.5 that build uses for alignment.
int column(TextAnchor a) { return static_cast<int>(a) % 3; }
int row(TextAnchor a) { return static_cast<int>(a) / 3; }

// Calls f(begin, end, width) for each line of the text: broken at line feeds and, with a wrap
// width, between words. The blanks a wrap breaks at start no line.
template <class F>
void forEachLine(const ImFont& font, float size, const char* begin, const char* end,
                 float wrapWidth, F&& f) {
  const float scale = size / font.FontSize;
  const char* s = begin;
  while (s < end) {
    const char* feed = std::find(s, end, '\n');
    const char* lineEnd = feed;
    if (wrapWidth > 0.0f) {
      const char* wrap = font.CalcWordWrapPositionA(scale, s, feed, wrapWidth);
      // A break is taken only if it moves past s. Otherwise the line runs on to the feed, since an
      // empty piece would leave s in place and the loop could run forever.
      if (wrap > s && wrap < feed) lineEnd = wrap;
    }
    f(s, lineEnd, font.CalcTextSizeA(size, FLT_MAX, 0.0f, s, lineEnd).x);
    s = lineEnd;
    // Only one feed is consumed per line, so "a\n\nb" gives three lines with an empty one between.
    // A feed at the very end starts no further line, and empty text gives none.
    if (s < end && *s == '\n') {
      ++s;
    } else {
      while (s < end && (*s == ' ' || *s == '\t')) ++s;
    }
  }
}

}  // namespace

// A failed program leaves error_ set, and construction still goes on through the buffers, context
// and font, so the destructor meets the same set of objects either way.
GlGui::GlGui(std::shared_ptr<GlDevice> device) : device_(std::move(device)) {
  device_->makeCurrent();
  std::string log;
  const GLuint vertex = compileGlStage(GL_VERTEX_SHADER, kVertex, log);
  const GLuint fragment = compileGlStage(GL_FRAGMENT_SHADER, kFragment, log);
  program_ = linkGlProgram(vertex, fragment, log);
  if (program_ == 0) error_ = "GUI program: " + log;
  if (program_ != 0) {
    projection_ = glGetUniformLocation(program_, "uProjection");
    sampler_ = glGetUniformLocation(program_, "uTexture");
  }

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // The packed colour is read as four bytes, and GL_TRUE maps 0 to 255 onto 0 to 1 for the shader.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);

  // This scope remembers the caller's context and restores it when the constructor returns, so
  // creating a GUI does not disturb another one in use.
  const ContextScope scope(nullptr);
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Nothing is saved to or read from files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendRendererName = "mindful_gl";
  // Tells Dear ImGui that a draw list may pass the reach of 16-bit indices by giving its commands
  // a vertex offset. The promise is kept in submit, which passes VtxOffset as the base vertex.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  io.Fonts->AddFontDefault();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // The atlas owns these pixels, so they must be uploaded before ClearTexData frees them.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  UploadUnitScope unit;
  glGenTextures(1, &font_);
  glBindTexture(GL_TEXTURE_2D, font_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // RGBA rows are whole multiples of four bytes, so this alignment adds no padding, whatever an
  // earlier upload had set.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Text and solid rectangles carry this id in their draw commands, from which submit recovers the
  // GL name to bind.
  io.Fonts->SetTexID(textureId(font_));
  io.Fonts->ClearTexData();
}

// Dear ImGui frees its context and atlas but knows nothing of the GL objects, which are deleted
// separately. The device must be current for that, because GL names belong to a context.
GlGui::~GlGui() {
  if (context_ != nullptr) {
    const ContextScope scope(context_);
    ImGui::DestroyContext(context_);
  }
  device_->makeCurrent();
  if (font_ != 0) glDeleteTextures(1, &font_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
  if (program_ != 0) glDeleteProgram(program_);
}

// Must run between NewFrame and Render with this GUI's context current. It only records: commands
// go into one background list in order, so later ones cover earlier ones, and the textures must
// stay alive until submit draws them.
void GlGui::build(const GuiDrawList& list, const TextureLookup& textureFor, int width, int height) {
  ImDrawList& out = *ImGui::GetBackgroundDrawList();
  const ImFont& font = *ImGui::GetFont();
  const ImVec2 screenMax(static_cast<float>(width), static_cast<float>(height));
  for (const GuiDrawCommand& c : list.commands()) {
    if (c.rect.width <= 0.0f || c.rect.height <= 0.0f) continue;
    const ImVec2 min(c.rect.xMin(), c.rect.yMin()), max(c.rect.xMax(), c.rect.yMax());
    // The command's clip is cut to the screen, and the final argument cuts it further to the clip
    // already in force. Each push is matched by the pop after the switch.
    out.PushClipRect(
        ImVec2(std::max(c.clip.xMin(), 0.0f), std::max(c.clip.yMin(), 0.0f)),
        ImVec2(std::min(c.clip.xMax(), screenMax.x), std::min(c.clip.yMax(), screenMax.y)), true);
    switch (c.kind) {
      case GuiDrawKind::Rect:
        out.AddRectFilled(min, max, packed(c.color));
        break;
      case GuiDrawKind::Texture: {
        Texture* texture = c.texture.get();
        // Leaves the switch rather than continuing the loop, so that the clip rectangle is still
        // popped.
        if (texture == nullptr) break;
        const GLuint name = textureFor(*texture);
        // Texture rows run bottom up: the top of the rectangle shows the top of the part.
        out.AddImage(textureId(name), min, max, ImVec2(c.uv.xMin(), c.uv.yMax()),
                     ImVec2(c.uv.xMax(), c.uv.yMin()), packed(c.color));
        break;
      }
      case GuiDrawKind::Text: {
        const std::string_view text = list.text(c);
        const char* begin = text.data();
        const char* end = begin + text.size();
        const float size = c.fontSize > 0 ? static_cast<float>(c.fontSize) : font.FontSize;
        const float wrap = c.wordWrap ? c.rect.width : 0.0f;
        // The first pass only counts lines, because the block's height must be known before its
        // top can be placed. Both passes use the same arguments and so break the text alike.
        int lines = 0;
        forEachLine(font, size, begin, end, wrap,
                    [&](const char*, const char*, float) { ++lines; });
        const float fy = 0.5f * static_cast<float>(row(c.alignment));
        const float fx = 0.5f * static_cast<float>(column(c.alignment));
        // Two lines of size 20 in a rectangle 100 high, on the middle row, start (100 - 40) * 0.5
        // = 30 below its top. Text taller than the rectangle gives a negative offset and is cut by
        // the clip.
        float y = c.rect.y + (c.rect.height - size * static_cast<float>(lines)) * fy;
        const ImU32 color = packed(c.color);
        forEachLine(font, size, begin, end, wrap, [&](const char* b, const char* e, float w) {
          // Each line is aligned by its own width, so centred lines of unequal length are centred
          // one by one.
          const float x = c.rect.x + (c.rect.width - w) * fx;
          // Whole pixel positions keep the glyphs from being blurred by linear filtering.
          out.AddText(&font, size, ImVec2(std::floor(x), std::floor(y)), color, b, e);
          y += size;
        });
        break;
      }
    }
    out.PopClipRect();
  }
}

// Expects the target framebuffer bound and this GUI's context current after Render. It turns
// blending and scissoring off again but leaves the viewport changed and depth, stencil and culling
// disabled.
void GlGui::submit(int width, int height) {
  const ImDrawData* data = ImGui::GetDrawData();
  if (data == nullptr || data->TotalVtxCount == 0) return;
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own source factor of one so that coverage adds up: 0.5 drawn over 0.5 gives 0.5
  // + 0.5 * 0.5 = 0.75. With the colour's factor it would stay at 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_SCISSOR_TEST);

  // GUI pixels to clip space: x right, y down from the top edge.
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The array is column by column, so the last four numbers are the translation. In an 800 x 600
  // target, (0, 0) maps to (-1, 1), (400, 300) to (0, 0) and (800, 600) to (1, -1).
  const float projection[16] = {2.0f / w, 0.0f, 0.0f,  0.0f, 0.0f,  -2.0f / h, 0.0f, 0.0f,
                                0.0f,     0.0f, -1.0f, 0.0f, -1.0f, 1.0f,      0.0f, 1.0f};
  glUseProgram(program_);
  glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
  glUniform1i(sampler_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  // The width of ImDrawIdx is a build setting of Dear ImGui, so the GL type follows its size.
  const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList& list = *data->CmdLists[n];
    glBufferData(
        GL_ARRAY_BUFFER,
        static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
        list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(
        GL_ELEMENT_ARRAY_BUFFER,
        static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
        list.IdxBuffer.Data, GL_STREAM_DRAW);
    // Index and vertex offsets count within the current list alone, so its commands are drawn
    // before the next list is uploaded.
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
      // ClipRect holds the left, top, right and bottom edges. Empty results are skipped, since
      // glScissor rejects negative sizes. With height 600, a clip from y 100 to 150 becomes a box
      // at row 450, 50 high.
      const float x0 = std::max(cmd.ClipRect.x, 0.0f), y0 = std::max(cmd.ClipRect.y, 0.0f);
      const float x1 = std::min(cmd.ClipRect.z, w), y1 = std::min(cmd.ClipRect.w, h);
      if (x1 <= x0 || y1 <= y0) continue;
      // Scissor boxes count rows from the bottom.
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(h - y1), static_cast<GLsizei>(x1 - x0),
                static_cast<GLsizei>(y1 - y0));
      glBindTexture(GL_TEXTURE_2D, textureName(cmd.TextureId));
      // IdxOffset counts indices while GL wants bytes, hence the multiplication. The base vertex
      // is added to every index after it is read.
      glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
                               reinterpret_cast<const void*>(
                                   static_cast<std::size_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)),
                               static_cast<GLint>(cmd.VtxOffset));
    }
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

void GlGui::draw(const GuiDrawList& list, const TextureLookup& textureFor, GLuint framebuffer,
                 int width, int height) {
  if (!ok() || width <= 0 || height <= 0 || list.commands().empty()) return;
  device_->makeCurrent();
  const ContextScope scope(context_);
  ImGuiIO& io = ImGui::GetIO();
  // One GUI unit is one target pixel, which is what the projection and scissor in submit assume.
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  // Dear ImGui wants a positive time step; a fixed one will do, as nothing drawn here depends on
  // time.
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  build(list, textureFor, width, height);
  ImGui::Render();
  GlFramebufferScope keep;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  submit(width, height);
}

// --- The back end ------------------------------------------------------------------------------

GlGui::TextureLookup GlRenderBackend::State::guiTextures() {
  // The returned function holds this state by pointer and must not outlive it; both callers use it
  // within a single draw.
  return [this](Texture& texture) {
    int width = 0, height = 0;
    return textureOf(&texture, nullptr, width, height);
  };
}

// Built on first use. A GUI that failed is kept, so the error is logged once and each later call
// returns null.
GlGui* GlRenderBackend::State::guiOverlay() {
  if (!gui) {
    gui = std::make_unique<GlGui>(device);
    if (!gui->ok()) world.logger().error("The GUI cannot be drawn: " + gui->error());
  }
  return gui->ok() ? gui.get() : nullptr;
}

void GlRenderBackend::drawGuiToWindow(const GuiDrawList& list, int width, int height) {
  State& s = *s_;
  if (!s.drawing) return;
  // Framebuffer 0 is the window's own. The viewport is not put back here, unlike in drawGui.
  if (GlGui* gui = s.guiOverlay()) gui->draw(list, s.guiTextures(), 0, width, height);
}

// False means the target has no colour image to draw on or the GUI could not be built. When
// drawing is off the call still returns true, though nothing is drawn.
bool GlRenderBackend::drawGui(const GuiDrawList& list, RenderTexture& target) {
  State& s = *s_;
  s.device->makeCurrent();
  GlRenderTarget* to = target.isCreated() ? s.targetOf(target) : nullptr;
  if (to == nullptr || !to->hasColor()) return false;
  if (!s.drawing) return true;
  GlGui* gui = s.guiOverlay();
  if (gui == nullptr) return false;
  GLint viewport[4];
  // Saved because submit sets the viewport to the whole target, while the caller may be in the
  // middle of a pass with another one.
  glGetIntegerv(GL_VIEWPORT, viewport);
  gui->draw(list, s.guiTextures(), to->drawFramebuffer(), to->width(), to->height());
  to->markDrawn();
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  return true;
}

}  // namespace engine
