// The depth-and-normals pass: the opaque mesh and skinned mesh renderers a camera sees, drawn once
// more (skinned ones in their pose) with their view-space normals (xyz) and linear eye depth in
// world units (w) into the camera's texture.
#include <algorithm>
#include <cstddef>

#include "engine/core/transform.h"
#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

namespace {

// Follows the skinning prelude, which has the version, the vertex inputs and skin().
constexpr std::string_view kVertex = R"(
uniform mat4 mindful_ObjectToWorld;
uniform mat4 mindful_WorldToObject;
uniform mat4 mindful_MatrixV;
uniform mat4 mindful_MatrixVP;

out vec3 v_viewNormal;
out float v_depth;

void main() {
  vec3 position = a_position;
  vec3 normal = a_normal;
  skin(position, normal);
  vec4 world = mindful_ObjectToWorld * vec4(position, 1.0);
  vec3 worldNormal = (vec4(normal, 0.0) * mindful_WorldToObject).xyz;
  v_viewNormal = mat3(mindful_MatrixV) * worldNormal;
  v_depth = -(mindful_MatrixV * world).z;
  gl_Position = mindful_MatrixVP * world;
}
)";

// Interpolated or missing normals can be near zero, and normalising a zero vector is undefined. At
// a squared length of 1e-12 or less, a length of 1e-6, the normal falls back to +z, towards the
// camera.
constexpr std::string_view kFragment = R"(#version 330 core
in vec3 v_viewNormal;
in float v_depth;
out vec4 o_color;

void main() {
  vec3 n = dot(v_viewNormal, v_viewNormal) > 1e-12 ? normalize(v_viewNormal) : vec3(0.0, 0.0, 1.0);
  // Both faces of an unculled surface show the side that looks at the camera.
  o_color = vec4(gl_FrontFacing ? n : -n, v_depth);
}
)";

const GlShaderSource& source() {
  static const GlShaderSource kSource{"Hidden/DepthNormals",
                                      {glSkinningVertexPrelude(), kVertex},
                                      {kFragment, {}, {}},
                                      false,
                                      false};
  return kSource;
}

// Queues past kGeometryLast and shaders that write no colour are left out. A material without a
// shader fails here too, which lets the caller use shader() unchecked.
bool writesDepthNormals(const Material& m) {
  const Shader* shader = m.shader();
  return shader != nullptr && shader->state().colorWrite &&
         m.renderQueue() <= renderQueue::kGeometryLast;
}

}  // namespace

// data.depthNormals is dereferenced before any test, so the caller has to ensure it is set.
// Renders one eye per call with a single program; materials only decide whether a submesh is drawn
// and with which culling.
void GlRenderBackend::State::drawDepthNormals(const CameraRenderData& data, const Rect& viewport,
                                              bool displayStereo, int eyeIndex,
                                              const Matrix4x4& view, const Matrix4x4& projection) {
  GlRenderTarget* target = targetOf(*data.depthNormals);
  GlProgram* program = effectProgram(effects.depthNormals, source());
  if (target == nullptr || program == nullptr || !target->hasColor()) return;
  Rect r = viewport;
  // Both eyes share the viewport side by side: a viewport with x 0 and width 1 gives eye 1 the
  // width 0.5 at x 0.5.
  if (displayStereo) {
    r.width *= 0.5f;
    r.x += r.width * static_cast<float>(eyeIndex);
  }
  const PixelRect rect = glPixelRect(r, target->width(), target->height());
  if (rect.width <= 0 || rect.height <= 0) return;

  glBindFramebuffer(GL_FRAMEBUFFER, target->drawFramebuffer());
  glViewport(rect.x, rect.y, rect.width, rect.height);
  // glClear ignores the viewport but obeys the scissor; without it the clear would wipe the other
  // eye's half.
  glScissor(rect.x, rect.y, rect.width, rect.height);
  glEnable(GL_SCISSOR_TEST);
  // The clear below obeys the write masks, which an earlier draw may have left off.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // Where nothing is drawn: no normal, as far as the camera sees.
  const float far = data.camera ? data.camera->farClipPlane() : 1000.0f;
  glClearColor(0.0f, 0.0f, 0.0f, far);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | (target->hasDepth() ? GL_DEPTH_BUFFER_BIT : 0u));
  // The w channel holds a depth, which blending would take for an opacity.
  glDisable(GL_BLEND);
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (target->hasDepth()) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }

  glUseProgram(program->name());
  const GlBuiltinUniforms& b = program->builtins();
  const Matrix4x4 viewProjection = projection * view;
  if (b.matrixV >= 0) glUniformMatrix4fv(b.matrixV, 1, GL_FALSE, view.data());
  if (b.matrixVP >= 0) glUniformMatrix4fv(b.matrixVP, 1, GL_FALSE, viewProjection.data());
  // A projection that mirrors one axis flips the winding on screen: diagonal terms 1.5 and -2
  // multiply to -3, so flip is -1. Combined with the view's determinant, it leaves only the
  // model's own mirroring to be added per draw.
  const float flip = projection(0, 0) * projection(1, 1) < 0.0f ? -1.0f : 1.0f;
  const float orientation = det3(view) * flip;

  // Its own pass for the bone texture, so that matrices uploaded here are not taken for the
  // colour pass's.
  Pass pass;
  pass.serial = ++passSerial;
  Draw draw;
  draw.program = program;
  for (Renderer* renderer : data.renderers) {
    Mesh* mesh = nullptr;
    // Reset for each renderer, as the Draw is reused and would otherwise carry the last skeleton
    // over to the next mesh.
    draw.bones = {};
    if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(renderer)) {
      mesh = meshRenderer->drawnMesh();
    } else if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer)) {
      mesh = skinned->sharedMesh();
      if (mesh != nullptr) draw.bones = skinned->skinMatrices();
    }
    // Also guards the size() - 1 below, which would wrap around on an empty submesh list.
    if (mesh == nullptr || mesh->vertexCount() == 0 || mesh->subMeshCount() == 0) continue;
    const auto& materials = renderer->sharedMaterials();
    // Stays null until a material qualifies, so a renderer with none uploads nothing; once set, it
    // also marks that the per-renderer uniforms have been sent.
    GlMesh* gpu = nullptr;
    const Transform& t = renderer->transform();
    const Matrix4x4 model = t.localToWorldMatrix();
    for (std::size_t i = 0; i < materials.size(); ++i) {
      const Material* material = materials[i].get();
      if (material == nullptr || !writesDepthNormals(*material)) continue;
      if (gpu == nullptr) {
        gpu = meshOf(*mesh);
        const Matrix4x4 worldToObject = t.worldToLocalMatrix();
        if (b.objectToWorld >= 0) glUniformMatrix4fv(b.objectToWorld, 1, GL_FALSE, model.data());
        if (b.worldToObject >= 0) {
          glUniformMatrix4fv(b.worldToObject, 1, GL_FALSE, worldToObject.data());
        }
        // A mesh without bone weights is drawn unposed. setSkinUniforms runs even with no bones,
        // because the program keeps the values of the previous renderer.
        if (!gpu->hasBoneWeights()) draw.bones = {};
        if (b.boneCount >= 0) setSkinUniforms(draw, pass);
      }
      const auto& subMeshes = gpu->subMeshes();
      // With two submeshes and three materials, the third material draws index 1, the last
      // submesh, again.
      const auto& sub = subMeshes[std::min(i, subMeshes.size() - 1)];
      if (sub.count == 0) continue;
      // A mirroring model or view turns the winding around (and what counts as the front).
      glFrontFace(orientation * det3(model) < 0.0f ? GL_CW : GL_CCW);
      const CullMode cull = material->shader()->state().cull;
      if (cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(cull == CullMode::Front ? GL_FRONT : GL_BACK);
      }
      glBindVertexArray(gpu->vertexArray());
      glDrawElements(GL_TRIANGLES, sub.count, GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(sub.byteOffset));
      ++stats.drawCalls;
    }
  }
  glBindVertexArray(0);
  // Left on, the scissor would clip later passes to this eye's rectangle.
  glDisable(GL_SCISSOR_TEST);
  target->markDrawn();
}

}  // namespace engine
