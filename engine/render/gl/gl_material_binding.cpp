// Material binding: a shader's program, the textures a draw samples, and every uniform a program
// reads from its material, the globals or the shader's defaults.
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/gl/gl_application_shaders.h"
#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/gl_sample_resolve.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

constexpr Vector4 kNoScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};

}  // namespace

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
    // Sampler settings are applied again only when the render texture's version has moved on since
    // the last use.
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
    // A resource made for another device holds names that mean nothing here, so it is replaced by
    // a new one.
    if (gpu == nullptr || gpu->device() != device.get()) {
      auto made = std::make_unique<GlTexture>(device);
      gpu = made.get();
      image->setBackendResource(std::move(made));
      // Replacing the resource can release one that belongs to another device, so this device is
      // made current again before the upload.
      device->makeCurrent();
    }
    if (gpu->version() != image->version()) gpu->upload(*image);
    width = image->width();
    height = image->height();
    return gpu->name();
  }
  return white;
}

// Gives the target only if its stored samples can be read one by one, with 2 to kMaxSamples of
// them. Null covers the rest: no render texture, one not created, or the target the pass is
// drawing into.
GlRenderTarget* GlRenderBackend::State::sampledTarget(Texture* texture, const Pass& pass) {
  auto* rt = dynamic_cast<RenderTexture*>(texture);
  if (rt == nullptr || !rt->isCreated()) return nullptr;
  GlRenderTarget* target = targetOf(*rt);
  if (target == nullptr || target == pass.target || target->sampleTexture() == 0) return nullptr;
  const int samples = target->storedSamples();
  return samples >= 2 && samples <= GlSampleResolve::kMaxSamples ? target : nullptr;
}

// The program is built on first use and kept on the shader as its backend resource. One that fails
// to compile is kept too, so the error is logged once per build while each later call just returns
// null.
GlProgram* GlRenderBackend::State::programFor(Shader& shader) {
  auto* program = dynamic_cast<GlProgram*>(shader.backendResource());
  if (program == nullptr || program->device() != device.get()) {
    const GlShaderSource* source = findGlShaderSource(shader.name());
    if (source == nullptr) source = glApplicationSource(world, shader);
    if (source == nullptr) {
      warnOnce(shader, "Shader '" + shader.name() + "' has no GL program; drawn as " +
                           std::string(kGlFallbackShader));
      // The fallback must be among the built-in sources, because source is dereferenced right
      // after.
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

// Fills the uniforms of draw.program, which must be the program in use, since glUniform calls act
// on the current one. When the draw brings its own mainTexture, that replaces the material's main
// texture along with its size and its scale and offset.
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
        if (u.unit >= 0 && u.type == GL_SAMPLER_2D_MULTISAMPLE) {
          // Only a variant that found the texture multisampled reads its samples.
          const GlRenderTarget* target =
              main ? nullptr : sampledTarget(textureValue(m, u.propertyId), pass);
          glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
          glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, target ? target->sampleTexture() : 0);
          break;
        }
        if (u.unit >= 0) {
          int w = 0, h = 0;
          Texture* value = main ? nullptr : textureValue(m, u.propertyId);
          GLuint name = main ? draw.mainTexture : textureOf(value, &pass, w, h);
          // textureOf has answered white for the missing texture; the draw's own default takes its
          // place, for the main texture only.
          if (value == nullptr && !main && draw.defaultMainTexture != 0 &&
              u.propertyId == ShaderPropertyNames::kMainTex) {
            name = draw.defaultMainTexture;
          }
          // The unit is selected after textureOf has run, because an upload or a resolve may do GL
          // work of its own.
          glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
          glBindTexture(GL_TEXTURE_2D, name);
          break;
        }
        if (u.type == GL_FLOAT_MAT4) {
          glUniformMatrix4fv(u.location, 1, GL_FALSE, matrixValue(m, u.propertyId).data());
          break;
        }
        // Scalars, vectors and integers share this lookup: a scalar arrives in x, and a property
        // found nowhere reads as zero.
        const Vector4 v = vectorValue(m, draw.shader, u.propertyId, {});
        switch (u.type) {
          case GL_INT:
          case GL_BOOL:
            // Rounded rather than truncated, so a stored 1.9999 becomes 2 and not 1.
            glUniform1i(u.location, mathf::roundToInt(v.x));
            break;
          case GL_FLOAT_VEC2:
            glUniform2f(u.location, v.x, v.y);
            break;
          case GL_FLOAT_VEC3:
            glUniform3f(u.location, v.x, v.y, v.z);
            break;
          case GL_FLOAT_VEC4:
            glUniform4f(u.location, v.x, v.y, v.z, v.w);
            break;
          default:
            glUniform1f(u.location, v.x);
            break;
        }
        break;
      }
    }
  }
  // Leaves unit 0 active, whatever unit the last sampler used.
  glActiveTexture(GL_TEXTURE0);
}

// --- Property lookup ---------------------------------------------------------------------------

Vector4 GlRenderBackend::State::vectorValue(const Material* m, const Shader* s, int id,
                                            Vector4 fallback) const {
  // The first match wins: the material's vectors, its scalars, the globals, the shader's default,
  // then the caller's fallback.
  if (m != nullptr) {
    for (const auto& v : m->vectors()) {
      if (v.id == id) return v.value;
    }
    for (const auto& v : m->scalars()) {
      if (v.id == id) return {v.value, 0.0f, 0.0f, 0.0f};
    }
  }
  for (const auto& g : shaders.globals()) {
    // Textures and matrices are passed over because their value is not held in the vector member.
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

// The material comes before the globals; unlike vectorValue, this asks for no shader default and
// ends at identity.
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
      // An entry without a texture does not count as set, so the search goes on to the globals.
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
      // The entry counts even when its texture is null, so a scale set on the material also
      // applies to a global texture of that id.
      if (t.id == id) return t.scaleOffset;
    }
  }
  return kNoScaleOffset;
}

Vector4 GlRenderBackend::State::mainColor(const Material* m, const Shader* s) const {
  // "_Color" is the main colour; a material that only set "_BaseColor" means that one.
  if (m != nullptr) {
    // Two separate passes let kColor win wherever it stands in the list.
    for (const auto& v : m->vectors()) {
      if (v.id == ShaderPropertyNames::kColor) return v.value;
    }
    for (const auto& v : m->vectors()) {
      if (v.id == ShaderPropertyNames::kBaseColor) return v.value;
    }
  }
  // Neither colour is among the material's vectors, so scalars, globals and the shader's default
  // follow, with white last.
  return vectorValue(m, s, ShaderPropertyNames::kColor, {1.0f, 1.0f, 1.0f, 1.0f});
}

}  // namespace engine
