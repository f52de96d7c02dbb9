#include "engine/render/gl/gl_render_backend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/gl_geometry.h"
#include "engine/render/gl/gl_programs.h"
#include "engine/render/gl/gl_resources.h"
#include "engine/render/gl/image.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

constexpr Vector4 kNoScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
// Uploads and sampler changes bind textures on this unit, past any a program samples from, so
// they never disturb the textures already bound for a draw.
constexpr GLenum kUploadUnit = GL_TEXTURE0 + 31;

class UploadUnitScope {
 public:
  UploadUnitScope() {
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previous_);
    glActiveTexture(kUploadUnit);
  }
  UploadUnitScope(const UploadUnitScope&) = delete;
  UploadUnitScope& operator=(const UploadUnitScope&) = delete;
  ~UploadUnitScope() { glActiveTexture(static_cast<GLenum>(previous_)); }

 private:
  GLint previous_ = GL_TEXTURE0;
};

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

PixelRect pixelRect(const Rect& r, int width, int height) {
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  const int x0 = std::clamp(mathf::roundToInt(r.xMin() * w), 0, width);
  const int x1 = std::clamp(mathf::roundToInt(r.xMax() * w), 0, width);
  const int y0 = std::clamp(mathf::roundToInt(r.yMin() * h), 0, height);
  const int y1 = std::clamp(mathf::roundToInt(r.yMax() * h), 0, height);
  return {x0, y0, x1 - x0, y1 - y0};
}

float det3(const Matrix4x4& m) {
  return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
         m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
         m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

Matrix4x4 withoutTranslation(Matrix4x4 m) {
  m(0, 3) = m(1, 3) = m(2, 3) = 0.0f;
  return m;
}

RenderTextureDescriptor displayDescriptor(int width, int height, int samples) {
  RenderTextureDescriptor d;
  d.width = width;
  d.height = height;
  d.depthBits = 24;
  d.antiAliasing = samples;
  return d;
}

struct LightSet {
  int count = 0;
  std::array<Vector4, kGlMaxLights> position{}, color{}, spot{}, attenuation{};
};

// One camera pass: one eye of a stereo camera, or a mono camera.
struct Pass {
  std::uint64_t serial = 0;
  Matrix4x4 view, projection, viewProjection, skyInverse;
  Vector3 eye, right, up;
  int eyeIndex = 0;
  PixelRect viewport;
  Color ambient;
  std::span<Light* const> lights;
  int maxLights = 0;
  const GlRenderTarget* target = nullptr;
  // Negative when front faces wind clockwise on screen (the usual case: the view flips z).
  float orientation = -1.0f;
};

struct Draw {
  GlProgram* program = nullptr;
  const Material* material = nullptr;
  const Shader* shader = nullptr;
  Matrix4x4 model, worldToObject;
  GLuint vao = 0;
  GLenum mode = GL_TRIANGLES;
  GLsizei count = 0;
  std::size_t offset = 0;  // bytes into the index buffer, or the first vertex
  bool indexed = false;
  bool noCull = false;
  bool fullScreen = false;  // blits and skies: no depth, no culling
  const LightSet* lights = nullptr;
  // Blits: what "_MainTex" samples instead of the material's texture.
  GLuint mainTexture = 0;
  int mainWidth = 0, mainHeight = 0;
};

}  // namespace

struct GlRenderBackend::State {
  State(World& w, std::shared_ptr<GlDevice> d, int ew, int eh);
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State();

  // --- Resources ---
  GlRenderTarget* targetOf(RenderTexture& texture);
  GlRenderTarget* displayTarget(std::unique_ptr<GlRenderTarget>& slot, int width, int height,
                                int samples);
  GlMesh* meshOf(Mesh& mesh);
  GLuint textureOf(Texture* texture, const Pass* pass, int& width, int& height);
  GlProgram* programFor(Shader& shader);
  bool createTarget(RenderTexture& texture);

  // --- Drawing ---
  void renderPass(const CameraRenderData& data, GlRenderTarget& target, const PixelRect& rect,
                  const Matrix4x4& view, const Matrix4x4& projection, int eyeIndex);
  void drawSky(Material& sky, const Pass& pass);
  void drawRenderer(Renderer& renderer, const Pass& pass);
  void drawMesh(const Renderer& renderer, Mesh& mesh, const Matrix4x4& model,
                const Matrix4x4& worldToObject, const Pass& pass, LightSet& lights,
                bool& lightsChosen);
  void drawStream(const Renderer& renderer, GLenum mode, const Pass& pass);
  void chooseLights(const Renderer& renderer, const Pass& pass, LightSet& out) const;
  void issue(const Draw& draw, const Pass& pass);
  void setMaterialUniforms(const Draw& draw, const Pass& pass);
  void blitInto(GlRenderTarget& source, const Rect& sourceRect, GlRenderTarget& destination,
                Material* material);
  bool readTarget(GlRenderTarget& target, int x, int y, int width, int height,
                  std::vector<Color32>& out);

  // --- Property lookup: the material's value, else the global, else the shader's default ---
  Vector4 vectorValue(const Material* m, const Shader* s, int id, Vector4 fallback) const;
  Matrix4x4 matrixValue(const Material* m, int id) const;
  Texture* textureValue(const Material* m, int id) const;
  Vector4 scaleOffset(const Material* m, int id) const;
  Vector4 mainColor(const Material* m, const Shader* s) const;

  void warnOnce(const Shader& shader, const std::string& message);

  World& world;
  Shaders& shaders;
  std::shared_ptr<GlDevice> device;
  int eyeWidth, eyeHeight;
  int screenWidth = 1, screenHeight = 1;
  std::unique_ptr<GlRenderTarget> screen;
  std::array<std::unique_ptr<GlRenderTarget>, 2> eyes;
  bool stereoThisFrame = false;
  bool drawing = true;
  bool stereoLastFrame = false;
  Stats stats;
  std::uint64_t passSerial = 0;
  float time = 0.0f;
  GLuint white = 0, black = 0;
  GLuint streamVao = 0, streamVbo = 0;
  std::vector<GlVertex> stream;
  std::vector<const Shader*> warned;
};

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

  glGenVertexArrays(1, &streamVao);
  glGenBuffers(1, &streamVbo);
  glBindVertexArray(streamVao);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
  setGlVertexLayout();
  glBindVertexArray(0);
}

GlRenderBackend::State::~State() {
  device->makeCurrent();
  const GLuint textures[] = {white, black};
  glDeleteTextures(2, textures);
  glDeleteVertexArrays(1, &streamVao);
  glDeleteBuffers(1, &streamVbo);
}

void GlRenderBackend::State::warnOnce(const Shader& shader, const std::string& message) {
  if (std::find(warned.begin(), warned.end(), &shader) != warned.end()) return;
  warned.push_back(&shader);
  world.logger().warning(message);
}

// --- Resources ---------------------------------------------------------------------------------

bool GlRenderBackend::State::createTarget(RenderTexture& texture) {
  device->makeCurrent();
  UploadUnitScope unit;
  std::string error;
  auto target = GlRenderTarget::create(device, texture.descriptor(), error);
  if (!target) {
    world.logger().error("Render texture '" + texture.name() + "' cannot be created: " + error);
    return false;
  }
  applyGlSampler(target->texture(), texture, target->descriptor().useMipMap, device->caps());
  target->samplerVersion = texture.version();
  texture.setBackendResource(std::move(target));
  // Storage a former back end made may have switched contexts while it was freed.
  device->makeCurrent();
  return true;
}

GlRenderTarget* GlRenderBackend::State::targetOf(RenderTexture& texture) {
  auto* target = dynamic_cast<GlRenderTarget*>(texture.backendResource());
  if (target != nullptr && target->device() == device.get()) return target;
  // Created by another back end (or not at all): this one makes its own storage.
  if (!texture.isCreated() || !createTarget(texture)) return nullptr;
  return dynamic_cast<GlRenderTarget*>(texture.backendResource());
}

GlRenderTarget* GlRenderBackend::State::displayTarget(std::unique_ptr<GlRenderTarget>& slot,
                                                      int width, int height, int samples) {
  const RenderTextureDescriptor wanted =
      RenderTexture::sanitized(displayDescriptor(width, height, samples));
  if (slot && slot->descriptor() == wanted) return slot.get();
  slot.reset();
  std::string error;
  slot = GlRenderTarget::create(device, wanted, error);
  if (!slot) world.logger().error("The display buffer cannot be created: " + error);
  return slot.get();
}

GlMesh* GlRenderBackend::State::meshOf(Mesh& mesh) {
  auto* gpu = dynamic_cast<GlMesh*>(mesh.backendResource());
  if (gpu == nullptr || gpu->device() != device.get()) {
    auto made = std::make_unique<GlMesh>(device);
    gpu = made.get();
    mesh.setBackendResource(std::move(made));
    device->makeCurrent();
  }
  if (gpu->version() != mesh.version()) gpu->upload(mesh);
  return gpu;
}

GLuint GlRenderBackend::State::textureOf(Texture* texture, const Pass* pass, int& width,
                                         int& height) {
  width = height = 0;
  if (texture == nullptr) return white;
  UploadUnitScope unit;
  if (auto* rt = dynamic_cast<RenderTexture*>(texture)) {
    if (!rt->isCreated()) return white;
    GlRenderTarget* target = targetOf(*rt);
    if (target == nullptr) return white;
    // A pass never samples what it draws into.
    if (pass != nullptr && target == pass->target) return black;
    target->resolve();
    if (target->samplerVersion != rt->version()) {
      applyGlSampler(target->texture(), *rt, target->descriptor().useMipMap, device->caps());
      target->samplerVersion = rt->version();
    }
    width = target->width();
    height = target->height();
    return target->texture();
  }
  if (auto* image = dynamic_cast<Texture2D*>(texture)) {
    auto* gpu = dynamic_cast<GlTexture*>(image->backendResource());
    if (gpu == nullptr || gpu->device() != device.get()) {
      auto made = std::make_unique<GlTexture>(device);
      gpu = made.get();
      image->setBackendResource(std::move(made));
      device->makeCurrent();
    }
    if (gpu->version() != image->version()) gpu->upload(*image);
    width = image->width();
    height = image->height();
    return gpu->name();
  }
  return white;
}

GlProgram* GlRenderBackend::State::programFor(Shader& shader) {
  auto* program = dynamic_cast<GlProgram*>(shader.backendResource());
  if (program == nullptr || program->device() != device.get()) {
    const GlShaderSource* source = findGlShaderSource(shader.name());
    if (source == nullptr) {
      warnOnce(shader, "Shader '" + shader.name() + "' has no GL program; drawn as " +
                           std::string(kGlFallbackShader));
      source = findGlShaderSource(kGlFallbackShader);
    }
    auto made = std::make_unique<GlProgram>(device, *source, shader.propertyNames());
    if (!made->ok()) {
      world.logger().error("Shader '" + shader.name() + "' does not compile: " + made->log());
    }
    program = made.get();
    shader.setBackendResource(std::move(made));
    device->makeCurrent();
  }
  return program->ok() ? program : nullptr;
}

// --- Property lookup ---------------------------------------------------------------------------

Vector4 GlRenderBackend::State::vectorValue(const Material* m, const Shader* s, int id,
                                            Vector4 fallback) const {
  if (m != nullptr) {
    for (const auto& v : m->vectors()) {
      if (v.id == id) return v.value;
    }
    for (const auto& v : m->scalars()) {
      if (v.id == id) return {v.value, 0.0f, 0.0f, 0.0f};
    }
  }
  for (const auto& g : shaders.globals()) {
    if (g.id == id && g.kind != ShaderPropertyKind::Texture &&
        g.kind != ShaderPropertyKind::Matrix) {
      return g.vector;
    }
  }
  if (s != nullptr) {
    if (const ShaderProperty* p = s->findProperty(id)) return p->defaultValue;
  }
  return fallback;
}

Matrix4x4 GlRenderBackend::State::matrixValue(const Material* m, int id) const {
  if (m != nullptr) {
    for (const auto& v : m->matrices()) {
      if (v.id == id) return v.value;
    }
  }
  for (const auto& g : shaders.globals()) {
    if (g.id == id && g.kind == ShaderPropertyKind::Matrix) return g.matrix;
  }
  return Matrix4x4::identity();
}

Texture* GlRenderBackend::State::textureValue(const Material* m, int id) const {
  if (m != nullptr) {
    for (const auto& t : m->textures()) {
      if (t.id == id && t.texture) return t.texture.get();
    }
  }
  for (const auto& g : shaders.globals()) {
    if (g.id == id && g.kind == ShaderPropertyKind::Texture && g.texture) return g.texture.get();
  }
  return nullptr;
}

Vector4 GlRenderBackend::State::scaleOffset(const Material* m, int id) const {
  if (m != nullptr) {
    for (const auto& t : m->textures()) {
      if (t.id == id) return t.scaleOffset;
    }
  }
  return kNoScaleOffset;
}

Vector4 GlRenderBackend::State::mainColor(const Material* m, const Shader* s) const {
  // "_Color" is the main colour; a material that only set "_BaseColor" means that one.
  if (m != nullptr) {
    for (const auto& v : m->vectors()) {
      if (v.id == ShaderPropertyNames::kColor) return v.value;
    }
    for (const auto& v : m->vectors()) {
      if (v.id == ShaderPropertyNames::kBaseColor) return v.value;
    }
  }
  return vectorValue(m, s, ShaderPropertyNames::kColor, {1.0f, 1.0f, 1.0f, 1.0f});
}

// --- Drawing -----------------------------------------------------------------------------------

void GlRenderBackend::State::renderPass(const CameraRenderData& data, GlRenderTarget& target,
                                        const PixelRect& rect, const Matrix4x4& view,
                                        const Matrix4x4& projection, int eyeIndex) {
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
    case CameraClearFlags::SolidColor: clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT; break;
    case CameraClearFlags::Depth: clear = GL_DEPTH_BUFFER_BIT; break;
    case CameraClearFlags::Nothing: break;
  }
  if (!target.hasColor()) clear &= ~static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT);
  if (!target.hasDepth()) clear &= ~static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT);
  if (clear != 0) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    const Color& c = data.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    glClearDepth(1.0);
    glClear(clear);
  }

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

  glDisable(GL_SCISSOR_TEST);
  target.markDrawn();
}

void GlRenderBackend::State::drawSky(Material& sky, const Pass& pass) {
  Shader* shader = sky.shader();
  GlProgram* program = shader ? programFor(*shader) : nullptr;
  if (program == nullptr) return;
  if (!program->source().sky) {
    warnOnce(*shader, "Shader '" + shader->name() + "' cannot draw a sky; the camera shows its "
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

void GlRenderBackend::State::drawRenderer(Renderer& renderer, const Pass& pass) {
  LightSet lights;
  bool lightsChosen = false;
  const Transform& t = renderer.transform();
  if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(&renderer)) {
    if (Mesh* mesh = meshRenderer->drawnMesh()) {
      drawMesh(renderer, *mesh, t.localToWorldMatrix(), t.worldToLocalMatrix(), pass, lights,
               lightsChosen);
    }
  } else if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&renderer)) {
    // Bones do not deform the mesh here: it draws in its bind pose.
    if (Mesh* mesh = skinned->sharedMesh()) {
      drawMesh(renderer, *mesh, t.localToWorldMatrix(), t.worldToLocalMatrix(), pass, lights,
               lightsChosen);
    }
  } else if (auto* line = dynamic_cast<LineRenderer*>(&renderer)) {
    stream.clear();
    appendLineStrip(*line, pass.eye, stream);
    drawStream(renderer, GL_TRIANGLE_STRIP, pass);
  } else if (auto* particles = dynamic_cast<ParticleSystemRenderer*>(&renderer)) {
    const ParticleSystem* system = particles->particleSystem();
    if (system == nullptr || system->particles().empty()) return;
    if (particles->renderMode() == ParticleSystemRenderMode::Mesh) {
      Mesh* mesh = particles->mesh();
      if (mesh == nullptr) return;
      const bool local = system->simulationSpace() == ParticleSystemSimulationSpace::Local;
      for (const Particle& p : system->particles()) {
        const Vector3 at = local ? t.localToWorldMatrix().multiplyPoint3x4(p.position) : p.position;
        const Matrix4x4 model =
            Matrix4x4::trs(at, Quaternion::identity(), Vector3::one() * p.size);
        drawMesh(renderer, *mesh, model, model.inverse(), pass, lights, lightsChosen);
      }
      return;
    }
    stream.clear();
    appendParticleQuads(*particles, *system, pass.eye, pass.right, pass.up, stream);
    drawStream(renderer, GL_TRIANGLES, pass);
  }
}

void GlRenderBackend::State::drawMesh(const Renderer& renderer, Mesh& mesh,
                                      const Matrix4x4& model, const Matrix4x4& worldToObject,
                                      const Pass& pass, LightSet& lights, bool& lightsChosen) {
  if (mesh.vertexCount() == 0 || mesh.subMeshCount() == 0) return;
  GlMesh* gpu = meshOf(mesh);
  const auto& subMeshes = gpu->subMeshes();
  const auto& materials = renderer.sharedMaterials();
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const Material* material = materials[i].get();
    if (material == nullptr || material->shader() == nullptr) continue;
    GlProgram* program = programFor(*material->shader());
    if (program == nullptr) continue;
    // Materials beyond the submeshes draw the last submesh again.
    const auto& sub = subMeshes[std::min(i, subMeshes.size() - 1)];
    if (sub.count == 0) continue;
    if (program->usesLights() && !lightsChosen) {
      chooseLights(renderer, pass, lights);
      lightsChosen = true;
    }
    Draw draw;
    draw.program = program;
    draw.material = material;
    draw.shader = material->shader();
    draw.model = model;
    draw.worldToObject = worldToObject;
    draw.vao = gpu->vertexArray();
    draw.count = sub.count;
    draw.offset = sub.byteOffset;
    draw.indexed = true;
    draw.lights = &lights;
    issue(draw, pass);
  }
}

void GlRenderBackend::State::drawStream(const Renderer& renderer, GLenum mode, const Pass& pass) {
  const Material* material = renderer.sharedMaterial();
  if (stream.empty() || material == nullptr || material->shader() == nullptr) return;
  GlProgram* program = programFor(*material->shader());
  if (program == nullptr) return;
  LightSet lights;
  if (program->usesLights()) chooseLights(renderer, pass, lights);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.size() * sizeof(GlVertex)),
               stream.data(), GL_STREAM_DRAW);
  Draw draw;
  draw.program = program;
  draw.material = material;
  draw.shader = material->shader();
  draw.vao = streamVao;
  draw.mode = mode;
  draw.count = static_cast<GLsizei>(stream.size());
  // Built facing the camera in world space; strips alternate their winding.
  draw.noCull = true;
  draw.lights = &lights;
  issue(draw, pass);
}

void GlRenderBackend::State::chooseLights(const Renderer& renderer, const Pass& pass,
                                          LightSet& out) const {
  out.count = 0;
  if (pass.maxLights == 0) return;
  const int layer = renderer.sceneObject().layer();
  const LayerMask bit = layer >= 0 && layer < Layers::kCount ? layerBit(layer) : 0;
  Bounds bounds;
  if (!renderer.worldBounds(bounds)) bounds = Bounds(renderer.transform().position(), {});

  // The brightest lights reaching the object; directional ones first.
  std::array<const Light*, kGlMaxLights> chosen{};
  std::array<float, kGlMaxLights> scores{};
  int count = 0;
  for (const Light* light : pass.lights) {
    if ((light->cullingMask() & bit) == 0 || light->intensity() <= 0.0f) continue;
    const float brightness = light->intensity() * light->color().grayscale();
    float score = 0.0f;
    if (light->type() == LightType::Directional) {
      score = 1e6f + brightness;
    } else {
      const Vector3 at = light->transform().position();
      const float distanceSq = bounds.sqrDistance(at);
      if (distanceSq > light->range() * light->range()) continue;
      score = brightness / (1.0f + distanceSq);
    }
    int slot = count < pass.maxLights ? count++ : pass.maxLights;
    if (slot == pass.maxLights) {
      if (score <= scores[static_cast<std::size_t>(slot - 1)]) continue;
      --slot;
    }
    while (slot > 0 && scores[static_cast<std::size_t>(slot - 1)] < score) {
      chosen[static_cast<std::size_t>(slot)] = chosen[static_cast<std::size_t>(slot - 1)];
      scores[static_cast<std::size_t>(slot)] = scores[static_cast<std::size_t>(slot - 1)];
      --slot;
    }
    chosen[static_cast<std::size_t>(slot)] = light;
    scores[static_cast<std::size_t>(slot)] = score;
  }

  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Light& light = *chosen[k];
    const Transform& t = light.transform();
    const Color c = light.color() * light.intensity();
    out.color[k] = {c.r, c.g, c.b, 1.0f};
    const Vector3 forward = t.forward();
    if (light.type() == LightType::Directional) {
      out.position[k] = {-forward.x, -forward.y, -forward.z, 0.0f};
      out.attenuation[k] = {};
      out.spot[k] = {0.0f, 0.0f, 0.0f, -1.0f};
    } else {
      const Vector3 p = t.position();
      out.position[k] = {p.x, p.y, p.z, 1.0f};
      const float range = std::max(light.range(), 1e-4f);
      out.attenuation[k] = {1.0f / (range * range), 0.0f, 0.0f, 0.0f};
      const float cosHalf = light.type() == LightType::Spot
                                ? std::cos(0.5f * light.spotAngle() * mathf::kDeg2Rad)
                                : -1.0f;
      out.spot[k] = {forward.x, forward.y, forward.z, cosHalf};
    }
  }
  out.count = count;
}

void GlRenderBackend::State::issue(const Draw& draw, const Pass& pass) {
  GlProgram& program = *draw.program;
  const RenderStateHints& hints = draw.shader->state();
  glUseProgram(program.name());

  switch (hints.blend) {
    case BlendMode::Opaque: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
  }
  if (draw.fullScreen || pass.target == nullptr || !pass.target->hasDepth()) {
    glDisable(GL_DEPTH_TEST);
  } else {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(hints.zTest == CompareFunction::Always ? GL_ALWAYS : GL_LEQUAL);
  }
  glDepthMask(hints.zWrite && !draw.fullScreen ? GL_TRUE : GL_FALSE);
  const bool cull = !draw.noCull && !draw.fullScreen && hints.cull != CullMode::Off;
  if (cull) {
    glEnable(GL_CULL_FACE);
    glCullFace(hints.cull == CullMode::Front ? GL_FRONT : GL_BACK);
    // A mirroring model or view turns the winding around.
    glFrontFace(pass.orientation * det3(draw.model) < 0.0f ? GL_CW : GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }
  const GLboolean color = hints.colorWrite ? GL_TRUE : GL_FALSE;
  glColorMask(color, color, color, color);
  if (program.source().depthOffset) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  const GlBuiltinUniforms& b = program.builtins();
  if (program.passSerial != pass.serial) {
    program.passSerial = pass.serial;
    if (b.matrixV >= 0) glUniformMatrix4fv(b.matrixV, 1, GL_FALSE, pass.view.data());
    if (b.matrixP >= 0) glUniformMatrix4fv(b.matrixP, 1, GL_FALSE, pass.projection.data());
    if (b.skyInverseViewProjection >= 0) {
      glUniformMatrix4fv(b.skyInverseViewProjection, 1, GL_FALSE, pass.skyInverse.data());
    }
    if (b.cameraPosition >= 0) glUniform3f(b.cameraPosition, pass.eye.x, pass.eye.y, pass.eye.z);
    if (b.eyeIndex >= 0) glUniform1i(b.eyeIndex, pass.eyeIndex);
    if (b.viewportRect >= 0) {
      glUniform4f(b.viewportRect, static_cast<float>(pass.viewport.x),
                  static_cast<float>(pass.viewport.y), static_cast<float>(pass.viewport.width),
                  static_cast<float>(pass.viewport.height));
    }
    if (b.time >= 0) glUniform4f(b.time, time / 20.0f, time, time * 2.0f, time * 3.0f);
    if (b.ambient >= 0) {
      glUniform4f(b.ambient, pass.ambient.r, pass.ambient.g, pass.ambient.b, pass.ambient.a);
    }
  }
  if (b.matrixVP >= 0) {
    // Full-screen triangles are given in clip space.
    const Matrix4x4 vp = draw.fullScreen ? Matrix4x4::identity() : pass.viewProjection;
    glUniformMatrix4fv(b.matrixVP, 1, GL_FALSE, vp.data());
  }
  if (b.objectToWorld >= 0) glUniformMatrix4fv(b.objectToWorld, 1, GL_FALSE, draw.model.data());
  if (b.worldToObject >= 0) {
    glUniformMatrix4fv(b.worldToObject, 1, GL_FALSE, draw.worldToObject.data());
  }
  if (b.mainColor >= 0) {
    const Vector4 c = mainColor(draw.material, draw.shader);
    glUniform4f(b.mainColor, c.x, c.y, c.z, c.w);
  }
  if (program.usesLights()) {
    const int count = draw.lights ? draw.lights->count : 0;
    glUniform1i(b.lightCount, count);
    if (count > 0) {
      const LightSet& l = *draw.lights;
      const auto upload = [count](GLint location, const std::array<Vector4, kGlMaxLights>& v) {
        if (location >= 0) glUniform4fv(location, count, &v[0].x);
      };
      upload(b.lightPosition, l.position);
      upload(b.lightColor, l.color);
      upload(b.lightSpotDirection, l.spot);
      upload(b.lightAttenuation, l.attenuation);
    }
  }
  setMaterialUniforms(draw, pass);

  glBindVertexArray(draw.vao);
  if (draw.indexed) {
    glDrawElements(draw.mode, draw.count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(draw.offset));
  } else {
    glDrawArrays(draw.mode, static_cast<GLint>(draw.offset), draw.count);
  }
  glBindVertexArray(0);
  ++stats.drawCalls;
}

void GlRenderBackend::State::setMaterialUniforms(const Draw& draw, const Pass& pass) {
  const Material* m = draw.material;
  for (const GlUniform& u : draw.program->uniforms()) {
    const bool main = draw.mainTexture != 0 && u.propertyId == ShaderPropertyNames::kMainTex;
    switch (u.reads) {
      case GlUniform::Reads::ScaleOffset: {
        const Vector4 st = main ? kNoScaleOffset : scaleOffset(m, u.propertyId);
        glUniform4f(u.location, st.x, st.y, st.z, st.w);
        break;
      }
      case GlUniform::Reads::TexelSize: {
        int w = 0, h = 0;
        if (main) {
          w = draw.mainWidth;
          h = draw.mainHeight;
        } else if (Texture* t = textureValue(m, u.propertyId)) {
          textureOf(t, &pass, w, h);
        }
        if (w > 0 && h > 0) {
          glUniform4f(u.location, 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h),
                      static_cast<float>(w), static_cast<float>(h));
        } else {
          glUniform4f(u.location, 0.0f, 0.0f, 0.0f, 0.0f);
        }
        break;
      }
      case GlUniform::Reads::Value: {
        if (u.unit >= 0) {
          int w = 0, h = 0;
          const GLuint name =
              main ? draw.mainTexture : textureOf(textureValue(m, u.propertyId), &pass, w, h);
          glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
          glBindTexture(GL_TEXTURE_2D, name);
          break;
        }
        if (u.type == GL_FLOAT_MAT4) {
          glUniformMatrix4fv(u.location, 1, GL_FALSE, matrixValue(m, u.propertyId).data());
          break;
        }
        const Vector4 v = vectorValue(m, draw.shader, u.propertyId, {});
        switch (u.type) {
          case GL_INT:
          case GL_BOOL: glUniform1i(u.location, mathf::roundToInt(v.x)); break;
          case GL_FLOAT_VEC2: glUniform2f(u.location, v.x, v.y); break;
          case GL_FLOAT_VEC3: glUniform3f(u.location, v.x, v.y, v.z); break;
          case GL_FLOAT_VEC4: glUniform4f(u.location, v.x, v.y, v.z, v.w); break;
          default: glUniform1f(u.location, v.x); break;
        }
        break;
      }
    }
  }
  glActiveTexture(GL_TEXTURE0);
}

void GlRenderBackend::State::blitInto(GlRenderTarget& source, const Rect& sourceRect,
                                      GlRenderTarget& destination, Material* material) {
  if (&source == &destination) {
    world.logger().warning("A blit cannot copy a render texture onto itself");
    return;
  }
  Shader* shader = material && material->shader() ? material->shader()
                                                  : shaders.find("Hidden/BlitCopy");
  GlProgram* program = shader ? programFor(*shader) : nullptr;
  if (program == nullptr) return;
  source.resolve();
  glBindFramebuffer(GL_FRAMEBUFFER, destination.drawFramebuffer());
  glViewport(0, 0, destination.width(), destination.height());

  // One triangle over the destination, its uvs spanning the source rectangle.
  stream.clear();
  const Vector2 corners[3] = {{0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 2.0f}};
  for (const Vector2 c : corners) {
    const float u = sourceRect.x + c.x * sourceRect.width;
    const float v = sourceRect.y + c.y * sourceRect.height;
    stream.push_back({{c.x * 2.0f - 1.0f, c.y * 2.0f - 1.0f, 0.0f},
                      {0.0f, 0.0f, -1.0f},
                      {u, v},
                      {1.0f, 1.0f, 1.0f, 1.0f}});
  }
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.size() * sizeof(GlVertex)),
               stream.data(), GL_STREAM_DRAW);

  Pass pass;
  pass.serial = ++passSerial;
  pass.projection = pass.view = pass.viewProjection = pass.skyInverse = Matrix4x4::identity();
  pass.viewport = {0, 0, destination.width(), destination.height()};
  pass.target = &destination;
  Draw draw;
  draw.program = program;
  draw.material = material;
  draw.shader = shader;
  draw.vao = streamVao;
  draw.count = 3;
  draw.fullScreen = true;
  draw.mainTexture = source.texture();
  draw.mainWidth = source.width();
  draw.mainHeight = source.height();
  issue(draw, pass);
  destination.markDrawn();
}

bool GlRenderBackend::State::readTarget(GlRenderTarget& target, int x, int y, int width,
                                        int height, std::vector<Color32>& out) {
  if (!target.hasColor() || x < 0 || y < 0 || width < 0 || height < 0 ||
      x + width > target.width() || y + height > target.height()) {
    return false;
  }
  device->makeCurrent();
  target.resolve();
  GlFramebufferScope keep;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.resolvedFramebuffer());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (!out.empty()) glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return true;
}

// --- The back end ------------------------------------------------------------------------------

GlRenderBackend::GlRenderBackend(World& world, std::shared_ptr<GlDevice> device, int eyeWidth,
                                 int eyeHeight)
    : s_(std::make_unique<State>(world, std::move(device), eyeWidth, eyeHeight)) {}

GlRenderBackend::~GlRenderBackend() = default;

void GlRenderBackend::beginFrame(const FrameInfo& frame) {
  State& s = *s_;
  s.device->makeCurrent();
  s.stats = {};
  s.stereoThisFrame = false;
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
    for (int eye = 0; eye < eyes; ++eye) {
      const auto e = static_cast<std::size_t>(eye);
      const Matrix4x4& view = data.stereo ? data.eyeView[e] : data.view;
      const Matrix4x4& projection = data.stereo ? data.eyeProjection[e] : data.projection;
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
        target = s.displayTarget(s.eyes[e], s.eyeWidth, s.eyeHeight, data.msaaSamples);
        s.stereoThisFrame = true;
      } else {
        target = s.displayTarget(s.screen, s.screenWidth, s.screenHeight, data.msaaSamples);
      }
      if (target == nullptr) continue;
      s.renderPass(data, *target, pixelRect(viewport01, target->width(), target->height()), view,
                   projection, eye);
    }
  }
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void GlRenderBackend::blit(RenderTexture* source, RenderTexture* destination, Material* material) {
  State& s = *s_;
  if (!s.drawing) return;
  s.device->makeCurrent();
  GlFramebufferScope keepFramebuffers;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  GlRenderTarget* from = source ? s.targetOf(*source)
                                : s.displayTarget(s.screen, s.screenWidth, s.screenHeight,
                                                  s.screen ? s.screen->samples() : 1);
  if (from != nullptr) {
    const Rect whole{0.0f, 0.0f, 1.0f, 1.0f};
    if (destination != nullptr) {
      if (GlRenderTarget* to = s.targetOf(*destination)) {
        s.blitInto(*from, whole, *to, material);
        to->sideBySide = from->sideBySide;
      }
    } else if (from->sideBySide || s.stereoThisFrame) {
      // The display is the eye buffers: each takes its half of a side-by-side image (a stereo
      // camera's, through its image effects), or all of a mono one.
      for (std::size_t eye = 0; eye < 2; ++eye) {
        const float half = 0.5f * static_cast<float>(eye);
        GlRenderTarget* to = s.displayTarget(s.eyes[eye], s.eyeWidth, s.eyeHeight,
                                             s.eyes[eye] ? s.eyes[eye]->samples() : 1);
        if (to == nullptr) continue;
        s.blitInto(*from, from->sideBySide ? Rect{half, 0.0f, 0.5f, 1.0f} : whole, *to, material);
      }
      s.stereoThisFrame = true;
    } else if (GlRenderTarget* to = s.displayTarget(s.screen, s.screenWidth, s.screenHeight,
                                                    s.screen ? s.screen->samples() : 1)) {
      s.blitInto(*from, whole, *to, material);
    }
  }
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void GlRenderBackend::endFrame() {
  State& s = *s_;
  s.stereoLastFrame = s.stereoThisFrame;
  s.device->makeCurrent();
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
}

bool GlRenderBackend::createRenderTexture(RenderTexture& texture) {
  return s_->createTarget(texture);
}

void GlRenderBackend::releaseRenderTexture(RenderTexture& texture) {
  texture.setBackendResource(nullptr);
  s_->device->makeCurrent();
}

bool GlRenderBackend::readPixels(RenderTexture* source, int x, int y, int width, int height,
                                 Texture2D& destination, int destX, int destY) {
  State& s = *s_;
  s.device->makeCurrent();
  if (source != nullptr && !source->isCreated()) return false;
  GlRenderTarget* target = source ? s.targetOf(*source) : s.screen.get();
  if (target == nullptr) return false;
  std::vector<Color32> pixels;
  if (!s.readTarget(*target, x, y, width, height, pixels)) return false;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const int dx = destX + i, dy = destY + j;
      if (dx < 0 || dy < 0 || dx >= destination.width() || dy >= destination.height()) continue;
      destination.setPixel(dx, dy,
                           toColor(pixels[static_cast<std::size_t>(j) *
                                              static_cast<std::size_t>(width) +
                                          static_cast<std::size_t>(i)]));
    }
  }
  return true;
}

void GlRenderBackend::setEyeSize(int width, int height) {
  s_->eyeWidth = std::max(width, 1);
  s_->eyeHeight = std::max(height, 1);
}

int GlRenderBackend::eyeWidth() const { return s_->eyeWidth; }
int GlRenderBackend::eyeHeight() const { return s_->eyeHeight; }

bool GlRenderBackend::readDisplay(StereoEye eye, Image& out) {
  State& s = *s_;
  GlRenderTarget* target = eye == StereoEye::Mono ? s.screen.get()
                                                  : s.eyes[static_cast<std::size_t>(eye)].get();
  if (target == nullptr) return false;
  Image image;
  image.width = target->width();
  image.height = target->height();
  if (!s.readTarget(*target, 0, 0, image.width, image.height, image.pixels)) return false;
  // A display has no alpha.
  for (Color32& p : image.pixels) p.a = 255;
  out = std::move(image);
  return true;
}

bool GlRenderBackend::readTexture(RenderTexture& texture, Image& out) {
  State& s = *s_;
  s.device->makeCurrent();
  if (!texture.isCreated()) return false;
  GlRenderTarget* target = s.targetOf(texture);
  if (target == nullptr) return false;
  Image image;
  image.width = target->width();
  image.height = target->height();
  if (!s.readTarget(*target, 0, 0, image.width, image.height, image.pixels)) return false;
  out = std::move(image);
  return true;
}

bool GlRenderBackend::displayIsStereo() const {
  return s_->stereoThisFrame || s_->stereoLastFrame;
}

void GlRenderBackend::presentToWindow(int width, int height, bool bothEyes) {
  State& s = *s_;
  s.device->makeCurrent();
  GlFramebufferScope keep;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const auto show = [&](GlRenderTarget* target, int x0, int x1) {
    if (target == nullptr) return;
    target->resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->resolvedFramebuffer());
    glBlitFramebuffer(0, 0, target->width(), target->height(), x0, 0, x1, height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
  };
  if (!displayIsStereo()) {
    show(s.screen.get(), 0, width);
  } else if (bothEyes) {
    show(s.eyes[0].get(), 0, width / 2);
    show(s.eyes[1].get(), width / 2, width);
  } else {
    show(s.eyes[0].get(), 0, width);
  }
}

void GlRenderBackend::finish() {
  s_->device->makeCurrent();
  glFinish();
}

const GlRenderBackend::Stats& GlRenderBackend::stats() const { return s_->stats; }

int GlRenderBackend::liveRenderTargets() const {
  return s_->device->counts().renderTargets;
}

}  // namespace engine
