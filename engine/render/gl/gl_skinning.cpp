// GPU skinning: the bone attributes of skinned meshes, the vertex-stage code that blends their
// skin matrices, and the per-draw upload of those matrices.
#include "engine/render/gl/gl_skinning.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/mesh.h"

namespace engine {

// The uploads pass front().data() for a whole span, so padding in Matrix4x4 would shift every
// matrix after the first.
static_assert(sizeof(Matrix4x4) == 16 * sizeof(float), "skin matrices upload as float arrays");

namespace {

// Interleaved layout of the buffer: 8 bytes of indices, then 16 of weights, 24 per vertex.
struct GlSkinVertex {
  std::uint16_t bones[4];
  float weights[4];
};

std::string makePrelude() {
  const std::string n = std::to_string(kGlMaxUniformBones);
  return R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_boneIndices;
layout(location = 5) in vec4 a_boneWeights;

// 0 draws the mesh as it is. Up to )" +
         n + R"( skin matrices come in the array, more in the texture.
uniform int mindful_BoneCount;
uniform mat4 mindful_Bones[)" +
         n + R"(];
uniform sampler2D mindful_BoneTexture;

mat4 mindful_bone(float index) {
  int i = int(index + 0.5);
  // An index past the skin matrices leaves the vertex where the mesh has it.
  if (i >= mindful_BoneCount) return mat4(1.0);
  if (mindful_BoneCount <= )" +
         n + R"() return mindful_Bones[min(i, )" + std::to_string(kGlMaxUniformBones - 1) + R"()];
  return mat4(texelFetch(mindful_BoneTexture, ivec2(0, i), 0),
              texelFetch(mindful_BoneTexture, ivec2(1, i), 0),
              texelFetch(mindful_BoneTexture, ivec2(2, i), 0),
              texelFetch(mindful_BoneTexture, ivec2(3, i), 0));
}

void skin(inout vec3 position, inout vec3 normal) {
  if (mindful_BoneCount <= 0) return;
  mat4 m = mindful_bone(a_boneIndices.x) * a_boneWeights.x +
           mindful_bone(a_boneIndices.y) * a_boneWeights.y +
           mindful_bone(a_boneIndices.z) * a_boneWeights.z +
           mindful_bone(a_boneIndices.w) * a_boneWeights.w;
  position = (m * vec4(position, 1.0)).xyz;
  normal = mat3(m) * normal;
}
)";
}

}  // namespace

std::string_view glSkinningVertexPrelude() {
  // Static, so the returned view stays valid after the call.
  static const std::string kPrelude = makePrelude();
  return kPrelude;
}

// Works on the vertex array the caller has bound. Without exactly one weight entry per vertex it
// switches both attributes off, leaves `buffer` alone and returns false.
bool uploadGlBoneWeights(const Mesh& mesh, GLuint& buffer) {
  const auto& weights = mesh.boneWeights();
  if (weights.empty() || weights.size() != mesh.vertices().size()) {
    glDisableVertexAttribArray(kGlBoneIndexAttribute);
    glDisableVertexAttribArray(kGlBoneWeightAttribute);
    return false;
  }
  std::vector<GlSkinVertex> data(weights.size());
  constexpr int kMaxIndex = std::numeric_limits<std::uint16_t>::max();
  for (std::size_t i = 0; i < weights.size(); ++i) {
    for (int k = 0; k < 4; ++k) {
      // Clamped because the cast would wrap: 70000 would become bone 4464, while 65535 stays past
      // the end of a smaller skeleton, where mindful_bone() returns the identity.
      data[i].bones[k] = static_cast<std::uint16_t>(std::min(weights[i].bones[k], kMaxIndex));
      data[i].weights[k] = weights[i].weights[k];
    }
  }
  if (buffer == 0) glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(GlSkinVertex)),
               data.data(), GL_STATIC_DRAW);
  constexpr auto stride = static_cast<GLsizei>(sizeof(GlSkinVertex));
  // GL_FALSE keeps index 7 as 7.0 in the shader. The pointer call records the buffer bound to
  // GL_ARRAY_BUFFER, so the bind above comes first.
  glVertexAttribPointer(kGlBoneIndexAttribute, 4, GL_UNSIGNED_SHORT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(GlSkinVertex, bones)));
  glVertexAttribPointer(kGlBoneWeightAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(GlSkinVertex, weights)));
  glEnableVertexAttribArray(kGlBoneIndexAttribute);
  glEnableVertexAttribArray(kGlBoneWeightAttribute);
  return true;
}

void bindGlBoneTextureUnit(GLint samplerLocation) {
  // A location of -1 means the linked program has no such uniform. The program must be current.
  if (samplerLocation >= 0) glUniform1i(samplerLocation, kGlBoneTextureUnit);
}

GlBoneTexture::~GlBoneTexture() {
  if (name_ != 0) glDeleteTextures(1, &name_);
}

// `matrices` must not be empty, as front() is read. Leaves unit 0 active.
void GlBoneTexture::bind(std::span<const Matrix4x4> matrices, std::uint64_t passSerial) {
  glActiveTexture(GL_TEXTURE0 + kGlBoneTextureUnit);
  if (name_ == 0) {
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    // Read with texelFetch only, but a texture without mips must not ask for them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else {
    glBindTexture(GL_TEXTURE_2D, name_);
  }
  // Contents are not compared: matrices at the same address must stay unchanged within a pass, or
  // the old ones are drawn.
  const bool same = matrices.data() == data_ && matrices.size() == count_ && passSerial == pass_;
  if (!same) {
    const auto rows = static_cast<int>(matrices.size());
    // Storage grows and does not shrink: after 100 rows, 80 reuse it and 120 reallocate.
    if (rows > rows_) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, rows, 0, GL_RGBA, GL_FLOAT,
                   matrices.front().data());
      rows_ = rows;
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, rows, GL_RGBA, GL_FLOAT, matrices.front().data());
    }
    data_ = matrices.data();
    count_ = matrices.size();
    pass_ = passSerial;
  }
  glActiveTexture(GL_TEXTURE0);
}

void GlRenderBackend::State::setSkinUniforms(const Draw& draw, const Pass& pass) {
  const GlBuiltinUniforms& b = draw.program->builtins();
  auto count = static_cast<GLint>(draw.bones.size());
  // A texture cannot hold more rows than this; such a mesh draws as it is.
  if (count > kGlMaxUniformBones && count > device->caps().maxTextureSize) count = 0;
  // Set even for 0, since the program keeps the count of its last draw.
  glUniform1i(b.boneCount, count);
  if (count == 0) return;
  if (count <= kGlMaxUniformBones) {
    if (b.boneMatrices >= 0) {
      glUniformMatrix4fv(b.boneMatrices, count, GL_FALSE, draw.bones.front().data());
    }
  } else {
    boneTexture.bind(draw.bones, pass.serial);
  }
}

}  // namespace engine
