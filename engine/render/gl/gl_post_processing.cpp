// Post-processing of cameras that switch it on: the camera pass goes to a high-range buffer, its
// bright parts (above 1) are blurred over a chain of ever smaller buffers into a bloom, and the
// sum is tone mapped (ACES curve, or a clamp where the camera asks for it) into the camera's
// viewport. A stereo camera's eyes go side by side through one set of buffers, so each pass of
// the chain runs once for both (a software driver waits for each pass before the next).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "engine/core/world.h"
#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/gl/gl_device.h"

namespace engine {

namespace {

// Bloom levels: the first at half size, each next one half again, while both sides keep 4 pixels.
constexpr int kMaxBloomLevels = 6;
constexpr int kMinBloomSize = 4;

constexpr std::string_view kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
out vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

constexpr std::string_view kCommon = R"(#version 330 core
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D mindful_Source;
uniform vec2 mindful_SourceTexel;  // 1 / source size
// 2 when the buffers hold both eyes side by side, each filtered as if it were alone.
uniform float mindful_Halves;

// The source's x range, between the centres of the edge texels of the half this fragment lies
// in: a bilinear tap clamped there reads what clamp-to-edge at that half's own edges reads.
vec2 halfRange() {
  float h = min(floor(v_uv.x * mindful_Halves), mindful_Halves - 1.0);
  return vec2(h, h + 1.0) / mindful_Halves + vec2(0.5, -0.5) * mindful_SourceTexel.x;
}

vec3 tap(vec2 uv, vec2 range) {
  return texture(mindful_Source, vec2(clamp(uv.x, range.x, range.y), uv.y)).rgb;
}

// Four bilinear taps between the texels around the point: a box over 4 x 4 source texels.
vec3 box4(vec2 uv) {
  vec2 d = mindful_SourceTexel;
  vec2 range = halfRange();
  return 0.25 * (tap(uv + vec2(-d.x, -d.y), range) + tap(uv + vec2(d.x, -d.y), range) +
                 tap(uv + vec2(-d.x, d.y), range) + tap(uv + vec2(d.x, d.y), range));
}
)";

// Only what is brighter than the threshold (1 unless the camera says) blooms, with a soft knee
// below it.
constexpr std::string_view kPrefilter = R"(
uniform float mindful_Threshold;
const float kKnee = 0.5;
void main() {
  vec3 c = min(box4(v_uv), vec3(1000.0));
  float brightness = max(c.r, max(c.g, c.b));
  float soft = clamp(brightness - mindful_Threshold + kKnee, 0.0, 2.0 * kKnee);
  soft = soft * soft / (4.0 * kKnee);
  float keep = max(soft, brightness - mindful_Threshold) / max(brightness, 1e-4);
  o_color = vec4(c * keep, 1.0);
}
)";

constexpr std::string_view kDown = R"(
void main() { o_color = vec4(box4(v_uv), 1.0); }
)";

// A 3 x 3 tent (weights 1 2 1 across) over the smaller level, added onto the larger one. Tapped
// bilinearly at the point and one texel around it, the tent weighs four texels per axis; each
// pair of them is one bilinear tap at the point between them that splits their weights, so four
// taps give what nine would.
constexpr std::string_view kUp = R"(
void main() {
  vec2 size = vec2(textureSize(mindful_Source, 0));
  vec2 p = v_uv * size - 0.5;
  vec2 i = floor(p);
  vec2 f = p - i;
  vec2 wa = (3.0 - 2.0 * f) * 0.25;  // texels i - 1 and i
  vec2 wb = (1.0 + 2.0 * f) * 0.25;  // texels i + 1 and i + 2
  vec2 a = (i - 0.5 + (2.0 - f) / (3.0 - 2.0 * f)) / size;
  vec2 b = (i + 1.5 + f / (1.0 + 2.0 * f)) / size;
  vec2 range = halfRange();
  vec3 c = wa.x * wa.y * tap(a, range) + wb.x * wa.y * tap(vec2(b.x, a.y), range) +
           wa.x * wb.y * tap(vec2(a.x, b.y), range) + wb.x * wb.y * tap(b, range);
  o_color = vec4(c, 1.0);
}
)";

// Draws one eye's viewport from its half of the buffers (mindful_Half of mindful_Halves).
constexpr std::string_view kComposite = R"(
uniform sampler2D mindful_Bloom;
uniform float mindful_Half;
uniform int mindful_Aces;  // 0: clamp only
uniform float mindful_BloomIntensity;
vec3 aces(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
void main() {
  // The scene buffer's half is as large as the viewport: one texel per pixel.
  ivec2 size = textureSize(mindful_Source, 0);
  int eyeWidth = size.x / int(mindful_Halves);
  ivec2 texel = ivec2(v_uv * vec2(eyeWidth, size.y)) + ivec2(int(mindful_Half) * eyeWidth, 0);
  vec4 scene = texelFetch(mindful_Source, texel, 0);
  float bloomTexel = 1.0 / float(textureSize(mindful_Bloom, 0).x);
  vec2 range = vec2(mindful_Half, mindful_Half + 1.0) / mindful_Halves +
               vec2(0.5, -0.5) * bloomTexel;
  float x = clamp((mindful_Half + v_uv.x) / mindful_Halves, range.x, range.y);
  vec3 bloom = texture(mindful_Bloom, vec2(x, v_uv.y)).rgb * mindful_BloomIntensity;
  vec3 c = max(scene.rgb, vec3(0.0)) + bloom;
  o_color = vec4(mindful_Aces != 0 ? aces(c) : clamp(c, 0.0, 1.0), scene.a);
}
)";

GlShaderSource pass(std::string_view name, std::string_view body) {
  return {name, {kVertex, {}}, {kCommon, body, {}}, false, false};
}

const GlShaderSource& prefilterSource() {
  static const GlShaderSource s = pass("Hidden/BloomPrefilter", kPrefilter);
  return s;
}
const GlShaderSource& downSource() {
  static const GlShaderSource s = pass("Hidden/BloomDown", kDown);
  return s;
}
const GlShaderSource& upSource() {
  static const GlShaderSource s = pass("Hidden/BloomUp", kUp);
  return s;
}
const GlShaderSource& compositeSource() {
  static const GlShaderSource s = pass("Hidden/PostComposite", kComposite);
  return s;
}

// Keeps `slot` a target of that description on the device; null when it cannot be made.
GlRenderTarget* ensureTarget(std::unique_ptr<GlRenderTarget>& slot,
                             const std::shared_ptr<GlDevice>& device,
                             const RenderTextureDescriptor& wanted, World& world) {
  if (slot && slot->device() == device.get() && slot->descriptor() == wanted) return slot.get();
  slot.reset();
  std::string error;
  slot = GlRenderTarget::create(device, wanted, error);
  if (!slot) {
    world.logger().error("A post-processing buffer cannot be created: " + error);
    return nullptr;
  }
  setGlLinearClamp(slot->texture());
  return slot.get();
}

// The buffers last used at this size (and split), else the least recently used set (or a new
// one).
GlEffectsState::PostBuffers& postBuffersFor(GlEffectsState& effects,
                                            const RenderTextureDescriptor& scene, int halves) {
  GlEffectsState::PostBuffers* pick = nullptr;
  for (auto& b : effects.post) {
    if (b.scene && b.scene->descriptor() == scene && b.halves == halves) {
      pick = &b;
      break;
    }
  }
  if (pick == nullptr) {
    if (effects.post.size() < GlEffectsState::kPostBufferSets) {
      pick = &effects.post.emplace_back();
    } else {
      pick = &*std::min_element(effects.post.begin(), effects.post.end(),
                                [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
    }
  }
  pick->lastUse = ++effects.postUses;
  pick->halves = halves;
  return *pick;
}

void bindSource(GlProgram& program, GLenum unit, const GlRenderTarget& source) {
  glActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, source.texture());
  if (unit == GL_TEXTURE0) {
    const GLint texel = glGetUniformLocation(program.name(), "mindful_SourceTexel");
    if (texel >= 0) {
      glUniform2f(texel, 1.0f / static_cast<float>(source.width()),
                  1.0f / static_cast<float>(source.height()));
    }
  }
}

}  // namespace

void GlRenderBackend::State::renderPostProcessed(const CameraRenderData& data,
                                                 std::span<const EyePass> passes,
                                                 bool displayStereo) {
  const auto depthNormals = [&](const EyePass& e) {
    if (data.depthNormals != nullptr) {
      drawDepthNormals(data, e.viewport01, displayStereo, e.eyeIndex, e.view, e.projection);
    }
  };
  const int width = passes.front().rect.width, height = passes.front().rect.height;
  const int halves = static_cast<int>(passes.size());
  GlRenderTarget& first = *passes.front().target;
  GlProgram* prefilter = effectProgram(effects.bloomPrefilter, prefilterSource());
  GlProgram* down = effectProgram(effects.bloomDown, downSource());
  GlProgram* up = effectProgram(effects.bloomUp, upSource());
  GlProgram* composite = effectProgram(effects.composite, compositeSource());
  // Both eyes of a stereo camera side by side in one scene buffer: one resolve and one bloom
  // chain serve the pair.
  RenderTextureDescriptor sceneDescriptor;
  sceneDescriptor.width = width * halves;
  sceneDescriptor.height = height;
  sceneDescriptor.format = RenderTextureFormat::DefaultHDR;
  sceneDescriptor.depthBits = 24;
  // As many samples as the target, so its edges stay as smooth and its content can be copied in.
  sceneDescriptor.antiAliasing = first.samples();
  const bool usable =
      width > 0 && height > 0 && prefilter && down && up && composite && first.hasColor();
  GlEffectsState::PostBuffers* buffers =
      usable ? &postBuffersFor(effects, sceneDescriptor, halves) : nullptr;
  GlRenderTarget* scene =
      buffers ? ensureTarget(buffers->scene, device, sceneDescriptor, world) : nullptr;
  if (scene == nullptr) {
    for (const EyePass& e : passes) {
      depthNormals(e);
      renderPass(data, *e.target, e.rect, e.view, e.projection, e.eyeIndex);
    }
    return;
  }

  // A camera that clears all clears the whole buffer at once: a software driver clears only a
  // whole buffer quickly, and draws a scissored clear like any other quad.
  const bool clearsAll = data.clearFlags == CameraClearFlags::Skybox ||
                         data.clearFlags == CameraClearFlags::SolidColor;
  if (clearsAll) {
    glBindFramebuffer(GL_FRAMEBUFFER, scene->drawFramebuffer());
    glDisable(GL_SCISSOR_TEST);
    clearBound(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, data.backgroundColor);
  }
  for (int half = 0; half < halves; ++half) {
    const EyePass& e = passes[static_cast<std::size_t>(half)];
    depthNormals(e);
    // What the camera does not clear starts as the target's content.
    if (data.clearFlags == CameraClearFlags::Depth ||
        data.clearFlags == CameraClearFlags::Nothing) {
      GlFramebufferScope keep;
      glDisable(GL_SCISSOR_TEST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, e.target->drawFramebuffer());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene->drawFramebuffer());
      GLbitfield mask = GL_COLOR_BUFFER_BIT;
      const int depthBits = e.target->descriptor().depthBits;
      if (data.clearFlags == CameraClearFlags::Nothing && depthBits > 16 && depthBits <= 24) {
        mask |= GL_DEPTH_BUFFER_BIT;
      }
      const PixelRect& r = e.rect;
      glBlitFramebuffer(r.x, r.y, r.x + r.width, r.y + r.height, half * width, 0,
                        (half + 1) * width, height, mask, GL_NEAREST);
    }
    renderPass(data, *scene, {half * width, 0, width, height}, e.view, e.projection, e.eyeIndex,
               clearsAll);
    // A software driver starts on this eye while the next one is submitted.
    if (half + 1 < halves) glFlush();
  }
  scene->resolve();

  // The bloom chain for this size, each level as wide as the eyes' own levels together.
  int levels = 0;
  for (int w = width / 2, h = height / 2;
       levels < kMaxBloomLevels && (levels == 0 || (w >= kMinBloomSize && h >= kMinBloomSize));
       w /= 2, h /= 2) {
    if (buffers->bloom.size() <= static_cast<std::size_t>(levels)) buffers->bloom.emplace_back();
    RenderTextureDescriptor d;
    d.width = std::max(w, 1) * halves;
    d.height = std::max(h, 1);
    d.format = RenderTextureFormat::DefaultHDR;
    if (ensureTarget(buffers->bloom[static_cast<std::size_t>(levels)], device, d, world) ==
        nullptr) {
      break;
    }
    ++levels;
  }
  if (levels == 0) return;
  const auto level = [buffers](int i) -> GlRenderTarget& {
    return *buffers->bloom[static_cast<std::size_t>(i)];
  };
  const auto whole = [](const GlRenderTarget& t) { return PixelRect{0, 0, t.width(), t.height()}; };
  const auto use = [halves](const GlProgram& program) {
    glUseProgram(program.name());
    glUniform1f(glGetUniformLocation(program.name(), "mindful_Halves"), static_cast<float>(halves));
  };

  glDisable(GL_BLEND);
  use(*prefilter);
  glUniform1f(glGetUniformLocation(prefilter->name(), "mindful_Threshold"), data.bloomThreshold);
  bindSource(*prefilter, GL_TEXTURE0, *scene);
  drawFullScreen(level(0), whole(level(0)));
  use(*down);
  for (int i = 1; i < levels; ++i) {
    bindSource(*down, GL_TEXTURE0, level(i - 1));
    drawFullScreen(level(i), whole(level(i)));
  }
  use(*up);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  for (int i = levels - 1; i > 0; --i) {
    bindSource(*up, GL_TEXTURE0, level(i));
    drawFullScreen(level(i - 1), whole(level(i - 1)));
  }
  glDisable(GL_BLEND);
  use(*composite);
  glUniform1i(glGetUniformLocation(composite->name(), "mindful_Aces"),
              data.acesToneMapping ? 1 : 0);
  glUniform1f(glGetUniformLocation(composite->name(), "mindful_BloomIntensity"),
              data.bloomIntensity);
  bindSource(*composite, GL_TEXTURE0, *scene);
  bindSource(*composite, GL_TEXTURE1, level(0));
  const GLint halfAt = glGetUniformLocation(composite->name(), "mindful_Half");
  for (int half = 0; half < halves; ++half) {
    const EyePass& e = passes[static_cast<std::size_t>(half)];
    glUniform1f(halfAt, static_cast<float>(half));
    drawFullScreen(*e.target, e.rect, true);  // unblended, every pixel of the eye's rect
  }
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine
