// Private to the GL back end: skinning on the GPU. A mesh with bone weights carries a second
// vertex buffer (four bone indices and four weights a vertex); the standard vertex stage blends up
// to four skin matrices, read from a uniform array or, for more bones, from a float texture.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/math/matrix4x4.h"

namespace engine {

class Mesh;

inline constexpr GLuint kGlBoneIndexAttribute = 4;
inline constexpr GLuint kGlBoneWeightAttribute = 5;
// Skin matrices a draw passes as uniforms; more go through the bone texture.
inline constexpr int kGlMaxUniformBones = 32;
// The bone texture's unit: past any a material samples, below the upload unit.
inline constexpr int kGlBoneTextureUnit = 30;

// The head of every standard vertex stage: the version, the vertex inputs and
// `skin(inout vec3 position, inout vec3 normal)`, which does nothing while mindful_BoneCount is 0.
std::string_view glSkinningVertexPrelude();

// Uploads the mesh's bone weights into `buffer` (made on first use) and points the bone
// attributes of the bound vertex array at it; a mesh without weights gets them switched off.
// True when the mesh has weights.
bool uploadGlBoneWeights(const Mesh& mesh, GLuint& buffer);

// Points a linked program's bone texture sampler at its unit (the program must be in use).
void bindGlBoneTextureUnit(GLint samplerLocation);

// The skin matrices of draws with more bones than the uniform array holds: matrix i is row i of
// four RGBA32F texels, one a column.
class GlBoneTexture {
 public:
  GlBoneTexture() = default;
  GlBoneTexture(const GlBoneTexture&) = delete;
  GlBoneTexture& operator=(const GlBoneTexture&) = delete;
  // Needs the owning context current.
  ~GlBoneTexture();

  // Binds the matrices on the bone unit. The submeshes of one renderer in one pass upload once:
  // the same matrices under the same pass serial are already there.
  void bind(std::span<const Matrix4x4> matrices, std::uint64_t passSerial);

 private:
  GLuint name_ = 0;
  int rows_ = 0;
  const Matrix4x4* data_ = nullptr;
  std::size_t count_ = 0;
  std::uint64_t pass_ = 0;
};

}  // namespace engine
