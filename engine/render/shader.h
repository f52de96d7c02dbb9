// Shaders as the scene sees them: a name, the properties a material can set on it (with their
// kinds and defaults) and hints on how the back end should draw it. The `Shaders` service holds
// the built-in shaders, the interned property names and the global shader properties.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/render/backend_resource.h"

namespace engine {

class World;
class Texture;

enum class ShaderPropertyKind { Float, Int, Color, Vector, Matrix, Texture };

// Render queues: lower draws first.
namespace renderQueue {
inline constexpr int kBackground = 1000;
inline constexpr int kGeometry = 2000;
inline constexpr int kAlphaTest = 2450;
// Queues above this are drawn back to front.
inline constexpr int kGeometryLast = 2500;
inline constexpr int kTransparent = 3000;
inline constexpr int kOverlay = 4000;
}  // namespace renderQueue

enum class BlendMode { Opaque, Alpha, Additive };
enum class CompareFunction { LessEqual, Always };
enum class CullMode { Back, Front, Off };

// How the back end should set up the pipeline for a shader's pass.
struct RenderStateHints {
  BlendMode blend = BlendMode::Opaque;
  bool zWrite = true;
  CompareFunction zTest = CompareFunction::LessEqual;
  CullMode cull = CullMode::Back;
  bool colorWrite = true;
};

struct ShaderPropertyDescription {
  std::string_view name;
  ShaderPropertyKind kind = ShaderPropertyKind::Float;
  // Floats and ints use x; colours and vectors all four; matrices are identity, textures none.
  Vector4 defaultValue{};
};

struct ShaderDescription {
  std::string_view name;
  int renderQueue = renderQueue::kGeometry;
  RenderStateHints state;
  std::vector<ShaderPropertyDescription> properties;
};

// The shaders every back end must provide, with the properties materials may set on them.
const std::vector<ShaderDescription>& builtinShaderDescriptions();

// Property names interned to small integers so materials store ids, not strings.
class ShaderPropertyNames {
 public:
  // Fixed ids of the names the engine itself reads.
  static constexpr int kColor = 0, kBaseColor = 1, kMainTex = 2;

  ShaderPropertyNames();
  // Interns on first use.
  int toId(std::string_view name);
  // −1 for a name never interned (so nothing can have been stored under it).
  int find(std::string_view name) const;
  const std::string& name(int id) const { return names_[static_cast<std::size_t>(id)]; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, Hash, std::equal_to<>> ids_;
  std::vector<std::string> names_;
};

struct ShaderProperty {
  std::string name;
  int id = -1;
  ShaderPropertyKind kind = ShaderPropertyKind::Float;
  Vector4 defaultValue{};
};

class Shader : public Object {
 public:
  Shader(const ShaderDescription& description, ShaderPropertyNames& names);

  const std::vector<ShaderProperty>& properties() const { return properties_; }
  const ShaderProperty* findProperty(int id) const;
  const ShaderProperty* findProperty(std::string_view name) const;
  bool hasProperty(std::string_view name) const { return findProperty(name) != nullptr; }
  bool hasProperty(int id) const { return findProperty(id) != nullptr; }

  int renderQueue() const { return renderQueue_; }
  const RenderStateHints& state() const { return state_; }
  ShaderPropertyNames& propertyNames() const { return *names_; }

  // The back end's compiled program.
  BackendResource* backendResource() const { return backend_.get(); }
  void setBackendResource(std::unique_ptr<BackendResource> r) { backend_ = std::move(r); }

 private:
  std::vector<ShaderProperty> properties_;
  int renderQueue_;
  RenderStateHints state_;
  ShaderPropertyNames* names_;
  std::unique_ptr<BackendResource> backend_;
};

class Shaders {
 public:
  explicit Shaders(World& world);
  Shaders(const Shaders&) = delete;
  Shaders& operator=(const Shaders&) = delete;
  ~Shaders();

  // Null for an unknown name.
  Shader* find(std::string_view name) const;
  // Adds a project shader; a name already taken keeps the existing shader (and logs an error).
  Shader& add(const ShaderDescription& description);
  const std::vector<std::unique_ptr<Shader>>& all() const { return shaders_; }

  ShaderPropertyNames& propertyNames() { return names_; }
  int propertyToId(std::string_view name) { return names_.toId(name); }

  // Values every shader sees unless a material sets its own.
  void setGlobalFloat(std::string_view name, float value);
  void setGlobalInt(std::string_view name, int value);
  void setGlobalVector(std::string_view name, Vector4 value);
  void setGlobalColor(std::string_view name, Color value);
  void setGlobalMatrix(std::string_view name, const Matrix4x4& value);
  void setGlobalTexture(std::string_view name, Ref<Texture> value);
  float getGlobalFloat(std::string_view name) const;
  int getGlobalInt(std::string_view name) const;
  Vector4 getGlobalVector(std::string_view name) const;
  Color getGlobalColor(std::string_view name) const;
  Matrix4x4 getGlobalMatrix(std::string_view name) const;
  Texture* getGlobalTexture(std::string_view name) const;

  struct GlobalValue {
    int id;
    ShaderPropertyKind kind;
    Vector4 vector;  // floats and ints in x
    Matrix4x4 matrix;
    Ref<Texture> texture;
  };
  const std::vector<GlobalValue>& globals() const { return globals_; }

 private:
  GlobalValue& globalSlot(std::string_view name, ShaderPropertyKind kind);
  const GlobalValue* findGlobal(std::string_view name) const;

  World& world_;
  ShaderPropertyNames names_;
  std::vector<std::unique_ptr<Shader>> shaders_;
  std::vector<GlobalValue> globals_;
};

}  // namespace engine
