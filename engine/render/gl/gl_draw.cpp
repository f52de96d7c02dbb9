// Draw submission: a renderer becomes draws (a mesh's submeshes, or lines and particles built
// into the stream buffer), and each draw sets its render state and built-in uniforms and is issued.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/canvas_renderer.h"
#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/gl_geometry.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

// Returns the GPU copy of a mesh, made on first use and handed to the mesh to keep. A copy made on
// another device is replaced, as its names mean nothing in this context; an existing copy is
// uploaded again only when the versions differ.
GlMesh* GlRenderBackend::State::meshOf(Mesh& mesh) {
  auto* gpu = dynamic_cast<GlMesh*>(mesh.backendResource());
  if (gpu == nullptr || gpu->device() != device.get()) {
    auto made = std::make_unique<GlMesh>(device);
    gpu = made.get();
    // The raw pointer stays usable after the move, because ownership passes on and the object
    // itself does not move.
    mesh.setBackendResource(std::move(made));
    device->makeCurrent();
  }
  if (gpu->version() != mesh.version()) gpu->upload(mesh);
  return gpu;
}

// Picks the path by the renderer's type: meshes go to drawMesh, lines and particle quads are built
// into stream and go to drawStream, canvases go to drawCanvas. Other types draw nothing.
void GlRenderBackend::State::drawRenderer(Renderer& renderer, const Pass& pass) {
  LightSet lights;
  // Lights for mesh draws are chosen at most once per renderer, by the first lit draw, and reused
  // for its other materials and, with particle meshes, its other particles.
  bool lightsChosen = false;
  const Transform& t = renderer.transform();
  if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(&renderer)) {
    if (Mesh* mesh = meshRenderer->drawnMesh()) {
      drawMesh(renderer, *mesh, t.localToWorldMatrix(), t.worldToLocalMatrix(), pass, lights,
               lightsChosen);
    }
  } else if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&renderer)) {
    if (Mesh* mesh = skinned->sharedMesh()) {
      drawMesh(renderer, *mesh, t.localToWorldMatrix(), t.worldToLocalMatrix(), pass, lights,
               lightsChosen, skinned->skinMatrices());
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
        // Only the position goes through the transform; each mesh is placed unrotated with p.size
        // as its scale, so a transform scaled by 2 spreads local particles apart without enlarging
        // them.
        const Vector3 at = local ? t.localToWorldMatrix().multiplyPoint3x4(p.position) : p.position;
        const Matrix4x4 model = Matrix4x4::trs(at, Quaternion::identity(), Vector3::one() * p.size);
        drawMesh(renderer, *mesh, model, model.inverse(), pass, lights, lightsChosen);
      }
      return;
    }
    ParticleFade fade;
    if (const Material* m = renderer.sharedMaterial()) {
      fade.in = m->getFloat(fadeInId);
      fade.out = m->getFloat(fadeOutId);
    }
    stream.clear();
    appendParticleQuads(*particles, *system, pass.eye, pass.right, pass.up, fade, stream);
    // Without a texture of their own particles are soft round sprites.
    drawStream(renderer, GL_TRIANGLES, pass, sprite);
  } else if (auto* canvas = dynamic_cast<CanvasRenderer*>(&renderer)) {
    drawCanvas(*canvas, pass);
  }
}

// Issues up to one draw per material rather than per submesh. The lights and lightsChosen
// arguments belong to the caller, so that repeated calls for one renderer share the choice.
void GlRenderBackend::State::drawMesh(const Renderer& renderer, Mesh& mesh, const Matrix4x4& model,
                                      const Matrix4x4& worldToObject, const Pass& pass,
                                      LightSet& lights, bool& lightsChosen,
                                      std::span<const Matrix4x4> bones) {
  // An empty submesh list would make size() - 1 below wrap around.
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
    // A mesh without weights leaves draw.bones empty even if the renderer has a skeleton.
    if (gpu->hasBoneWeights()) draw.bones = bones;
    issue(draw, pass);
  }
}

// Sends whatever the caller has built in stream as one draw with the renderer's shared material;
// an empty stream or a missing shader draws nothing.
void GlRenderBackend::State::drawStream(const Renderer& renderer, GLenum mode, const Pass& pass,
                                        GLuint defaultMainTexture) {
  const Material* material = renderer.sharedMaterial();
  if (stream.empty() || material == nullptr || material->shader() == nullptr) return;
  GlProgram* program = programFor(*material->shader());
  if (program == nullptr) return;
  LightSet lights;
  if (program->usesLights()) chooseLights(renderer, pass, lights);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
  // Replaces the whole buffer store; draws already issued keep the data they were given.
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
  draw.defaultMainTexture = defaultMainTexture;
  issue(draw, pass);
}

// Turns the draw's inputs into a number that selects a specialised program; 0 means the base
// program. The bits are assigned separately for each variant family, so the same value means
// different things in different shaders.
int GlRenderBackend::State::variantFor(const Draw& draw, const Pass& pass) {
  switch (draw.program->source().variants) {
    case GlShaderSource::Variants::None:
      break;
    case GlShaderSource::Variants::SkyPanorama: {
      int width = 0, height = 0;
      if (Texture* t = textureValue(draw.material, ShaderPropertyNames::kMainTex)) {
        textureOf(t, &pass, width, height);
      }
      return width > 0 && height > 0 ? 1 : 0;
    }
    case GlShaderSource::Variants::PortalSurface: {
      const Material* m = draw.material;
      const Shader* s = draw.shader;
      const int forced = mathf::roundToInt(vectorValue(m, s, forceEyeId, {}).x);
      // Bit 1 is the eye. A forced value below 0 follows the pass, 0 forces eye 0 and a higher
      // value forces eye 1.
      int v = (forced < 0 ? pass.eyeIndex : forced) == 0 ? 0 : 1;
      // A nonzero refraction value skips the size test, so the bits from 8 upwards are never set
      // together with bit 2.
      if (vectorValue(m, s, refractionId, {}).x != 0.0f) {
        v |= 2;
      } else if (Texture* view = textureValue(m, (v & 1) != 0 ? texRightId : texLeftId)) {
        const GlRenderTarget* samples = sampledTarget(view, pass);
        int width = 0, height = 0;
        if (samples != nullptr) {
          width = samples->width();
          height = samples->height();
        } else {
          textureOf(view, &pass, width, height);
        }
        // Texels and pixels line up only when the view is exactly as large as the viewport. For
        // eye 1 with 4 stored samples held as bytes, v becomes 1 + 8 + (4 << 4) + 512 = 585 before
        // the spheres are looked at.
        if (width == pass.viewport.width && height == pass.viewport.height) {
          v |= 8;
          // Fetched texel by texel, a multisampled view averages its samples in the draw.
          if (samples != nullptr) {
            v |= samples->storedSamples() << 4;
            if (samples->colorHoldsBytes()) v |= 512;
          }
        }
      }
      for (const int id : sphereIds) {
        // One sphere is enough to set bit 4: a w of 0.01 halves to 0.005 and counts, a w of 0.001
        // halves to 0.0005 and does not.
        if (0.5f * vectorValue(m, s, id, {}).w > 0.001f) v |= 4;
      }
      return v;
    }
    case GlShaderSource::Variants::Surface: {
      int v = 0;
      // Bit 1 needs all three texture sources to be absent: the draw's own, its default and the
      // material's.
      if (draw.mainTexture == 0 && draw.defaultMainTexture == 0 &&
          textureValue(draw.material, ShaderPropertyNames::kMainTex) == nullptr) {
        v |= 1;
      }
      // Bit 2 is set at 0.5 and below, and also for NaN, which fails the comparison.
      if (!(vectorValue(draw.material, draw.shader, doClippingId, {}).x > 0.5f)) v |= 2;
      if (draw.program->usesLights()) {
        const int count = draw.lights ? draw.lights->count : 0;
        const int directional = draw.lights ? draw.lights->directionalCount() : 0;
        v |= glFixedLightsVariant(directional, count - directional);
      }
      return v;
    }
  }
  return 0;
}

// Sets blend, depth, cull, mask and offset state on every draw, since GL keeps whatever the
// previous one left. The draw is a copy, so swapping in a variant does not reach the caller.
void GlRenderBackend::State::issue(Draw draw, const Pass& pass) {
  if (const int v = variantFor(draw, pass); v != 0) {
    GlProgram& variant = draw.program->variant(v, draw.shader->propertyNames());
    if (!variant.ok()) {
      warnOnce(*draw.shader, "Shader '" + draw.shader->name() + "' variant " + std::to_string(v) +
                                 " does not compile: " + variant.log());
      return;
    }
    draw.program = &variant;
  }
  // Taken after the swap: uniform locations and the pass serial used below belong to the variant,
  // not to the base program.
  GlProgram& program = *draw.program;
  const RenderStateHints& hints = draw.shader->state();
  glUseProgram(program.name());

  switch (hints.blend) {
    case BlendMode::Opaque:
      glDisable(GL_BLEND);
      break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      // Adds light without changing the stored alpha: 0.8 at alpha 0.5 over 0.3 gives 0.4 + 0.3 =
      // 0.7.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
  }
  // With the depth test disabled GL writes no depth either, whatever the mask says.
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
    // Pulls the surface slightly towards the camera, so that it can pass the depth test over
    // coplanar geometry.
    glPolygonOffset(-1.0f, -1.0f);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  const GlBuiltinUniforms& b = program.builtins();
  // Uniforms stay with their program, so values that are the same for a whole pass are sent only
  // on a program's first draw in it. The serial must differ between passes, or a program would
  // keep the old camera.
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
    // A time of 40 gives (2, 40, 80, 120).
    if (b.time >= 0) glUniform4f(b.time, time / 20.0f, time, time * 2.0f, time * 3.0f);
    if (b.ambient >= 0) {
      glUniform4f(b.ambient, pass.ambient.r, pass.ambient.g, pass.ambient.b, pass.ambient.a);
    }
  }
  // Outside the per-pass block because it depends on the draw: a full-screen draw and a normal one
  // could share a program within a pass.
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
  if (program.usesLights()) setLightUniforms(draw);
  // Runs for unskinned draws as well, because the program still holds the bone values of the draw
  // before.
  if (b.boneCount >= 0) setSkinUniforms(draw, pass);
  setMaterialUniforms(draw, pass);

  glBindVertexArray(draw.vao);
  // The offset is a byte position in the index buffer for an indexed draw, but the number of the
  // first vertex otherwise.
  if (draw.indexed) {
    glDrawElements(draw.mode, draw.count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(draw.offset));
  } else {
    glDrawArrays(draw.mode, static_cast<GLint>(draw.offset), draw.count);
  }
  glBindVertexArray(0);
  ++stats.drawCalls;
}

}  // namespace engine
