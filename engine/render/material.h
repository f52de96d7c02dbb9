// A shader with values for its properties, drawn by renderers. Values live in small flat lists
// keyed by interned property ids; a property without a value reads the shader's default.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/render/shader.h"

namespace engine {

class Texture;

class Material : public Object {
 public:
  explicit Material(Shader* shader);
  // Same shader, values, render queue and keywords (per-surface instances are made this way).
  Material(const Material& other);
  ~Material() override;

  Shader* shader() const { return shader_; }
  // Keeps the values; properties the new shader lacks stay stored.
  void setShader(Shader* shader);

  // The shader's queue unless set; −1 goes back to the shader's.
  int renderQueue() const;
  void setRenderQueue(int queue) { renderQueue_ = queue < 0 ? -1 : queue; }

  // Declared by the shader, or given a value on this material.
  bool hasProperty(std::string_view name) const;
  bool hasProperty(int id) const;

  // Ids come from Shaders::propertyToId; the name forms intern on the first write.
  void setFloat(std::string_view name, float value);
  void setFloat(int id, float value);
  float getFloat(std::string_view name) const;
  float getFloat(int id) const;
  void setInt(std::string_view name, int value);
  void setInt(int id, int value);
  int getInt(std::string_view name) const;
  int getInt(int id) const;
  // Colours and vectors share storage, as they do on the GPU.
  void setColor(std::string_view name, Color value);
  void setColor(int id, Color value);
  Color getColor(std::string_view name) const;
  Color getColor(int id) const;
  void setVector(std::string_view name, Vector4 value);
  void setVector(int id, Vector4 value);
  Vector4 getVector(std::string_view name) const;
  Vector4 getVector(int id) const;
  void setMatrix(std::string_view name, const Matrix4x4& value);
  void setMatrix(int id, const Matrix4x4& value);
  Matrix4x4 getMatrix(std::string_view name) const;
  Matrix4x4 getMatrix(int id) const;
  void setTexture(std::string_view name, Ref<Texture> texture);
  void setTexture(int id, Ref<Texture> texture);
  Texture* getTexture(std::string_view name) const;
  Texture* getTexture(int id) const;
  void setTextureScale(std::string_view name, Vector2 scale);
  Vector2 getTextureScale(std::string_view name) const;
  void setTextureOffset(std::string_view name, Vector2 offset);
  Vector2 getTextureOffset(std::string_view name) const;

  // The main colour: "_Color", also written to "_BaseColor" when the shader has it.
  Color color() const;
  void setColor(Color value);
  // "_MainTex".
  Texture* mainTexture() const { return getTexture(ShaderPropertyNames::kMainTex); }
  void setMainTexture(Ref<Texture> texture) {
    setTexture(ShaderPropertyNames::kMainTex, std::move(texture));
  }

  void enableKeyword(std::string_view keyword);
  void disableKeyword(std::string_view keyword);
  bool isKeywordEnabled(std::string_view keyword) const;
  const std::vector<std::string>& keywords() const { return keywords_; }

  // Copies the shader and every value of another material.
  void copyPropertiesFrom(const Material& other);

  // Changes on every edit, so the back end can skip unchanged uniform uploads.
  std::uint64_t version() const { return version_; }

  // A renderer's own copy of a slot's material (see Renderer::material); destroyed once no
  // renderer uses it any more.
  bool isInstance() const { return instanceUsers_ >= 0; }

  // Stored values, for the back end.
  struct ScalarValue {
    int id;
    float value;
  };
  struct VectorValue {
    int id;
    Vector4 value;
  };
  struct MatrixValue {
    int id;
    Matrix4x4 value;
  };
  struct TextureValue {
    int id;
    Ref<Texture> texture;
    Vector4 scaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
  };
  const std::vector<ScalarValue>& scalars() const { return scalars_; }
  const std::vector<VectorValue>& vectors() const { return vectors_; }
  const std::vector<MatrixValue>& matrices() const { return matrices_; }
  const std::vector<TextureValue>& textures() const { return textures_; }

 private:
  ShaderPropertyNames* names() const;
  int findId(std::string_view name) const;
  int internId(std::string_view name);
  const ShaderProperty* declared(int id) const;
  TextureValue& textureSlot(int id);
  const TextureValue* findTexture(int id) const;

  Shader* shader_;
  int renderQueue_ = -1;
  std::vector<ScalarValue> scalars_;
  std::vector<VectorValue> vectors_;
  std::vector<MatrixValue> matrices_;
  std::vector<TextureValue> textures_;
  std::vector<std::string> keywords_;
  std::uint64_t version_ = 1;
  // Renderers that use this instance; -1 for a material that is not one. Copies start at -1.
  friend class Renderer;
  int instanceUsers_ = -1;
};

}  // namespace engine
