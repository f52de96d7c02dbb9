// Set-up of the GL back end and its frames: each camera becomes one pass per eye into its
// texture or a display buffer, a pass clears its viewport and draws the sky, then its renderers.
#include "engine/render/gl/gl_render_backend.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/gl_geometry.h"
#include "engine/render/gl/gl_gui.h"
#include "engine/render/gl/gl_ui.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"

namespace engine {

namespace {

PixelRect pixelRect(const Rect& r, int width, int height) {
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  const int x0 = std::clamp(mathf::roundToInt(r.xMin() * w), 0, width);
  const int x1 = std::clamp(mathf::roundToInt(r.xMax() * w), 0, width);
  const int y0 = std::clamp(mathf::roundToInt(r.yMin() * h), 0, height);
  const int y1 = std::clamp(mathf::roundToInt(r.yMax() * h), 0, height);
  return {x0, y0, x1 - x0, y1 - y0};
}

Matrix4x4 withoutTranslation(Matrix4x4 m) {
  m(0, 3) = m(1, 3) = m(2, 3) = 0.0f;
  return m;
}

}  // namespace

GlRenderBackend::State::State(World& w, std::shared_ptr<GlDevice> d, int ew, int eh)
    : world(w),
      shaders(w.service<Shaders>()),
      device(std::move(d)),
      eyeWidth(std::max(ew, 1)),
      eyeHeight(std::max(eh, 1)) {
  device->makeCurrent();
  // Clip space keeps OpenGL's -1..1 depth and the near plane clips: an oblique near plane in a
  // projection then cuts away what lies in front of it.
  glDisable(GL_DEPTH_CLAMP);
  glDepthRange(0.0, 1.0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

  const auto solid = [](GLuint& name, Color32 c) {
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &c);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  };
  solid(white, {255, 255, 255, 255});
  solid(black, {0, 0, 0, 255});
  sprite = createGlParticleSprite();
  fadeInId = shaders.propertyToId("_FadeIn");
  forceEyeId = shaders.propertyToId("_ForceEye");
  refractionId = shaders.propertyToId("_refraction");
  texLeftId = shaders.propertyToId("_TexLeft");
  texRightId = shaders.propertyToId("_TexRight");
  doClippingId = shaders.propertyToId("_DoClipping");
  sphereIds = {shaders.propertyToId("_SphereParams1"), shaders.propertyToId("_SphereParams2"),
               shaders.propertyToId("_SphereParams3")};
  fadeOutId = shaders.propertyToId("_FadeOut");

  glGenVertexArrays(1, &streamVao);
  glGenBuffers(1, &streamVbo);
  glBindVertexArray(streamVao);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
  setGlVertexLayout();
  glBindVertexArray(0);
}

GlRenderBackend::State::~State() {
  device->makeCurrent();
  const GLuint textures[] = {white, black, sprite};
  glDeleteTextures(3, textures);
  glDeleteVertexArrays(1, &streamVao);
  glDeleteBuffers(1, &streamVbo);
}

void GlRenderBackend::State::warnOnce(const Shader& shader, const std::string& message) {
  if (std::find(warned.begin(), warned.end(), &shader) != warned.end()) return;
  warned.push_back(&shader);
  world.logger().warning(message);
}

// --- Camera passes -----------------------------------------------------------------------------

void GlRenderBackend::State::renderPass(const CameraRenderData& data, GlRenderTarget& target,
                                        const PixelRect& rect, const Matrix4x4& view,
                                        const Matrix4x4& projection, int eyeIndex, bool cleared) {
  if (rect.width <= 0 || rect.height <= 0) return;
  ++stats.passes;
  glBindFramebuffer(GL_FRAMEBUFFER, target.drawFramebuffer());
  glViewport(rect.x, rect.y, rect.width, rect.height);
  // Clears stay inside the camera's viewport.
  glScissor(rect.x, rect.y, rect.width, rect.height);
  glEnable(GL_SCISSOR_TEST);

  GLbitfield clear = 0;
  switch (data.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
      clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
      break;
    case CameraClearFlags::Depth:
      clear = GL_DEPTH_BUFFER_BIT;
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  if (!target.hasColor()) clear &= ~static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT);
  if (!target.hasDepth()) clear &= ~static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT);
  if (!cleared) clearBound(clear, data.backgroundColor);

  Pass pass;
  pass.serial = ++passSerial;
  pass.view = view;
  pass.projection = projection;
  pass.viewProjection = projection * view;
  // Only rows 0, 1 and 3 of a perspective projection decide a pixel's ray. An oblique near plane
  // (portal views) rewrites row 2 and can put the far plane behind the eye for some pixels, which
  // would turn the sky upside down there, so the sky unprojects with a plain depth row.
  Matrix4x4 skyProjection = projection;
  if (projection(3, 2) != 0.0f) skyProjection.setRow(2, Vector4{0, 0, -1.0002f, -0.20002f});
  pass.skyInverse = (skyProjection * withoutTranslation(view)).inverse();
  const Matrix4x4 cameraToWorld = view.inverse();
  pass.eye = cameraToWorld.multiplyPoint3x4(Vector3::zero());
  pass.right = cameraToWorld.multiplyVector(Vector3::right()).normalized();
  pass.up = cameraToWorld.multiplyVector(Vector3::up()).normalized();
  pass.eyeIndex = eyeIndex;
  pass.viewport = rect;
  pass.ambient = data.ambientLight;
  pass.lights = data.lights;
  pass.maxLights = std::clamp(data.pixelLightCount, 0, kGlMaxLights);
  pass.target = &target;
  const float flip = projection(0, 0) * projection(1, 1) < 0.0f ? -1.0f : 1.0f;
  pass.orientation = det3(view) * flip;

  if (data.clearFlags == CameraClearFlags::Skybox && data.skybox != nullptr && target.hasColor()) {
    drawSky(*data.skybox, pass);
  }
  for (Renderer* renderer : data.renderers) drawRenderer(*renderer, pass);
  drawDebugLines(data.debugLines, pass);

  glDisable(GL_SCISSOR_TEST);
  target.markDrawn();
}

void GlRenderBackend::State::clearBound(GLbitfield buffers, const Color& background) {
  if (buffers == 0) return;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(background.r, background.g, background.b, background.a);
  glClearDepth(1.0);
  // Nothing draws with stencil; clearing it along with depth (to all ones, like far depth)
  // lets the driver fill whole words instead of keeping the stencil bits of each.
  if ((buffers & GL_DEPTH_BUFFER_BIT) != 0) {
    glStencilMask(0xFF);
    glClearStencil(0xFF);
    buffers |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(buffers);
}

void GlRenderBackend::State::drawSky(Material& sky, const Pass& pass) {
  Shader* shader = sky.shader();
  GlProgram* program = shader ? programFor(*shader) : nullptr;
  if (program == nullptr) return;
  if (!program->source().sky) {
    warnOnce(*shader, "Shader '" + shader->name() +
                          "' cannot draw a sky; the camera shows its "
                          "background colour");
    return;
  }
  // A triangle covering the viewport, in clip space.
  stream.clear();
  for (const Vector2 p : {Vector2{-1.0f, -1.0f}, Vector2{3.0f, -1.0f}, Vector2{-1.0f, 3.0f}}) {
    stream.push_back({{p.x, p.y, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, {1, 1, 1, 1}});
  }
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.size() * sizeof(GlVertex)),
               stream.data(), GL_STREAM_DRAW);
  Draw draw;
  draw.program = program;
  draw.material = &sky;
  draw.shader = shader;
  draw.vao = streamVao;
  draw.count = 3;
  draw.fullScreen = true;
  issue(draw, pass);
}

// --- The back end ------------------------------------------------------------------------------

GlRenderBackend::GlRenderBackend(World& world, std::shared_ptr<GlDevice> device, int eyeWidth,
                                 int eyeHeight)
    : s_(std::make_unique<State>(world, std::move(device), eyeWidth, eyeHeight)) {}

GlRenderBackend::~GlRenderBackend() = default;

void GlRenderBackend::beginFrame(const FrameInfo& frame) {
  State& s = *s_;
  s.stats = {};
  s.inFrame = true;
  s.stereoThisFrame = false;
  s.screenThisFrame = false;
  s.time = s.world.time().time();
  s.screenWidth = std::max(frame.screenWidth, 1);
  s.screenHeight = std::max(frame.screenHeight, 1);
}

void GlRenderBackend::setDrawing(bool on) { s_->drawing = on; }
bool GlRenderBackend::drawing() const { return s_->drawing; }

void GlRenderBackend::drawCamera(const CameraRenderData& data) {
  State& s = *s_;
  ++s.stats.cameras;
  if (!s.drawing) return;
  s.device->makeCurrent();
  // Cameras may render inside another camera's begin event: leave its bindings as they were.
  GlFramebufferScope keepFramebuffers;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);

  GlRenderTarget* texture = data.target ? s.targetOf(*data.target) : nullptr;
  if (data.target == nullptr || texture != nullptr) {
    const int eyes = data.stereo ? 2 : 1;
    const bool displayStereo = texture == nullptr && data.stereo;
    std::array<EyePass, 2> passes;
    std::size_t count = 0;
    for (int eye = 0; eye < eyes; ++eye) {
      const auto e = static_cast<std::size_t>(eye);
      GlRenderTarget* target = texture;
      Rect viewport01 = data.viewport;
      if (texture != nullptr) {
        texture->sideBySide = data.stereo;
        // Both eyes into one texture: side by side.
        if (data.stereo) {
          viewport01.width *= 0.5f;
          viewport01.x += viewport01.width * static_cast<float>(eye);
        }
      } else if (data.stereo) {
        s.effects.eyeSamples = data.msaaSamples;
        target = s.displayTarget(s.eyes[e], s.eyeWidth, s.eyeHeight, data.msaaSamples);
        s.stereoThisFrame = true;
      } else {
        target = s.displayTarget(s.screen, s.screenWidth, s.screenHeight, data.msaaSamples);
        s.screenThisFrame = true;
      }
      if (target == nullptr) continue;
      EyePass& p = passes[count++];
      p.target = target;
      p.viewport01 = viewport01;
      p.rect = pixelRect(viewport01, target->width(), target->height());
      p.view = data.stereo ? data.eyeView[e] : data.view;
      p.projection = data.stereo ? data.eyeProjection[e] : data.projection;
      p.eyeIndex = eye;
    }
    const std::span<const EyePass> all(passes.data(), count);
    // Two eyes of one size and sample count are post-processed as a pair.
    const bool pair = count == 2 && passes[0].rect.width == passes[1].rect.width &&
                      passes[0].rect.height == passes[1].rect.height &&
                      passes[0].target->samples() == passes[1].target->samples();
    if (data.renderPostProcessing && pair) {
      s.renderPostProcessed(data, all, displayStereo);
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        if (data.renderPostProcessing) {
          s.renderPostProcessed(data, all.subspan(i, 1), displayStereo);
          continue;
        }
        const EyePass& p = passes[i];
        if (data.depthNormals != nullptr) {
          s.drawDepthNormals(data, p.viewport01, displayStereo, p.eyeIndex, p.view, p.projection);
        }
        s.renderPass(data, *p.target, p.rect, p.view, p.projection, p.eyeIndex);
      }
    }
  }
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void GlRenderBackend::endFrame() {
  State& s = *s_;
  s.inFrame = false;
  s.stereoLastFrame = s.stereoThisFrame;
  // A frame that drew nothing and made no other GL call has nothing to flush or report (a
  // headless run between its snapshots).
  if (!s.device->takeUsed() && !s.drawing) return;
  s.device->makeCurrent();
  if (s.drawing) s.drawOverlays();
  glFlush();
  // Once per frame is enough to notice a misuse without stalling every call.
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    while (glGetError() != GL_NO_ERROR) {
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", error);
    s.world.logger().error(std::string("OpenGL error ") + code + " in frame " +
                           std::to_string(s.world.time().frameCount()));
  }
  s.device->takeUsed();  // the frame's own calls above
}

const GlRenderBackend::Stats& GlRenderBackend::stats() const { return s_->stats; }

}  // namespace engine
