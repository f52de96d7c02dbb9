/*
 * Defines the built-in shaders as a table of descriptions, turns them into Shader objects, and
 * stores global property values. Property names are mapped to integer ids by one
 * ShaderPropertyNames table, shared by the shaders and the globals of a Shaders object. Its
 * constructor feeds each table row through add, which builds a Shader and registers that shader's
 * property names. Global setters register a name when it is new, while getters only look it up and
 * fall back to a default. Shaders keep a pointer to the name table, so the table must outlive
 * them.
 */
#include "engine/render/shader.h"

#include "engine/core/world.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

constexpr Vector4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Each numeric kind shares one four-component default value; a scalar sits in x and the rest are
// zero.
ShaderPropertyDescription floatProp(std::string_view name, float value = 0.0f) {
  return {name, ShaderPropertyKind::Float, {value, 0.0f, 0.0f, 0.0f}};
}
ShaderPropertyDescription intProp(std::string_view name, int value = 0) {
  // Integers are held as floats, which is exact up to 16777216 in magnitude.
  return {name, ShaderPropertyKind::Int, {static_cast<float>(value), 0.0f, 0.0f, 0.0f}};
}
// Colours default to opaque white, which leaves a texture unchanged when multiplied with it,
// whereas vectors default to zero.
ShaderPropertyDescription colorProp(std::string_view name, Vector4 value = kWhite) {
  return {name, ShaderPropertyKind::Color, value};
}
ShaderPropertyDescription vectorProp(std::string_view name, Vector4 value = {}) {
  return {name, ShaderPropertyKind::Vector, value};
}
ShaderPropertyDescription textureProp(std::string_view name) {
  // The default value stays zero and has no use as a texture; the entry declares the name and
  // kind.
  return {name, ShaderPropertyKind::Texture, {}};
}

// The surface shaders share their clipping-plane and fade properties.
std::vector<ShaderPropertyDescription> surfaceProperties() {
  // Opacity starts at 1 and _DoClipping at 0, while the section position and normal start as zero
  // vectors.
  return {colorProp("_Color"),      colorProp("_BaseColor"),   textureProp("_MainTex"),
          floatProp("_Opacity", 1), vectorProp("_SectionPos"), vectorProp("_SectionNormal"),
          floatProp("_DoClipping")};
}

std::vector<ShaderPropertyDescription> overlayPortalProperties() {
  return {colorProp("_FadeColor"), floatProp("_FadeColorBlend"), textureProp("_TexLeft"),
          textureProp("_TexRight"), intProp("_ForceEye")};
}

// Sets blending and depth writing and leaves the other hints at their defaults. The skybox row
// passes BlendMode::Opaque, using this just to turn depth writing off.
RenderStateHints transparent(BlendMode blend, bool zWrite) {
  RenderStateHints s;
  s.blend = blend;
  s.zWrite = zWrite;
  return s;
}

RenderStateHints alwaysOnTop() {
  RenderStateHints s = transparent(BlendMode::Alpha, false);
  // The depth test passes whatever is already in the depth buffer, and since depth is not written
  // either, later draws are not hidden by these surfaces.
  s.zTest = CompareFunction::Always;
  return s;
}

RenderStateHints depthOnly() {
  RenderStateHints s;
  // Only colour output is turned off; depth writing keeps its default.
  s.colorWrite = false;
  return s;
}

// Takes the hints by value and returns the changed copy, so it can wrap another helper's result;
// noCull({}) means default hints with culling off.
RenderStateHints noCull(RenderStateHints s) {
  s.cull = CullMode::Off;
  return s;
}

}  // namespace

const std::vector<ShaderDescription>& builtinShaderDescriptions() {
  // Built on the first call and shared by later ones. Descriptions refer to names by string_view,
  // so a name added here must be a literal or otherwise outlive the table.
  static const std::vector<ShaderDescription> kTable = {
      {"Unlit/Color", renderQueue::kGeometry, {}, {colorProp("_Color")}},
      {"Unlit/Texture", renderQueue::kGeometry, {}, {textureProp("_MainTex")}},
      {"Unlit/Transparent",
       renderQueue::kTransparent,
       transparent(BlendMode::Alpha, false),
       {colorProp("_Color"), textureProp("_MainTex")}},
      // Copies a texture in image-effect passes.
      {"Hidden/BlitCopy", renderQueue::kGeometry, noCull({}), {textureProp("_MainTex")}},
      {"Mindful/Unlit", renderQueue::kTransparent, transparent(BlendMode::Alpha, true),
       surfaceProperties()},
      {"Mindful/Lit", renderQueue::kTransparent, transparent(BlendMode::Alpha, true),
       surfaceProperties()},
      {"Mindful/Particles",
       renderQueue::kTransparent,
       noCull(transparent(BlendMode::Alpha, false)),
       {colorProp("_Color"), textureProp("_MainTex"), floatProp("_Opacity", 1)}},
      {"Mindful/Laser",
       renderQueue::kTransparent,
       noCull(transparent(BlendMode::Additive, false)),
       {colorProp("_Color"), textureProp("_MainTex"), textureProp("_Noise")}},
      {"Mindful/Skybox",
       renderQueue::kBackground,
       noCull(transparent(BlendMode::Opaque, false)),
       {colorProp("_Tint"), floatProp("_Exposure", 1), textureProp("_MainTex")}},
      {"Luminarch/Portals/PortalSurface",
       renderQueue::kTransparent,
       transparent(BlendMode::Alpha, true),
       {textureProp("_TexLeft"), textureProp("_TexRight"), intProp("_ForceEye"),
        colorProp("_FadeColor"), floatProp("_FadeColorBlend"), floatProp("_AlbedoAlpha", 1),
        floatProp("_refraction"), intProp("_useTransparency"), vectorProp("_WorldPos"),
        vectorProp("_WorldDir"), vectorProp("_SphereParams1"), vectorProp("_SphereParams2"),
        vectorProp("_SphereParams3"), colorProp("_Tint")}},
      {"Luminarch/Portals/PortalSurfaceLiteOffsetAlwaysOnTop", renderQueue::kOverlay, alwaysOnTop(),
       overlayPortalProperties()},
      {"Luminarch/Portals/PortalSurfaceForARAlwaysOnTop", renderQueue::kOverlay, alwaysOnTop(),
       overlayPortalProperties()},
      // Writes depth only, just before the geometry it hides.
      {"Luminarch/Portals/DepthMaskWithOffset", renderQueue::kGeometry - 1, depthOnly(), {}},
  };
  return kTable;
}

// ---------------------------------------------------------------------------------------------

ShaderPropertyNames::ShaderPropertyNames() {
  // Registered before any shader's names, so in a new table these three get the ids 0, 1 and 2.
  toId("_Color");
  toId("_BaseColor");
  toId("_MainTex");
}

int ShaderPropertyNames::toId(std::string_view name) {
  if (auto it = ids_.find(name); it != ids_.end()) return it->second;
  // The id is the name's index in names_, taken before the append. Names are never removed here,
  // so an id stays valid and is not given out twice.
  const int id = static_cast<int>(names_.size());
  names_.emplace_back(name);
  ids_.emplace(std::string(name), id);
  return id;
}

int ShaderPropertyNames::find(std::string_view name) const {
  // Unlike toId, a lookup does not register the name; -1 stands for unknown and cannot be a real
  // id.
  auto it = ids_.find(name);
  return it == ids_.end() ? -1 : it->second;
}

// ---------------------------------------------------------------------------------------------

Shader::Shader(const ShaderDescription& description, ShaderPropertyNames& names)
    : renderQueue_(description.renderQueue), state_(description.state), names_(&names) {
  setName(std::string(description.name));
  properties_.reserve(description.properties.size());
  for (const auto& p : description.properties) {
    // The name is copied, so the shader does not depend on the description's storage. Equal names
    // in different shaders get the same id from the shared table.
    properties_.push_back({std::string(p.name), names.toId(p.name), p.kind, p.defaultValue});
  }
}

const ShaderProperty* Shader::findProperty(int id) const {
  for (const auto& p : properties_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const ShaderProperty* Shader::findProperty(std::string_view name) const {
  // A name that no shader or global has registered is rejected here without scanning. A registered
  // name can still be missing from this shader and then also gives null.
  const int id = names_->find(name);
  return id < 0 ? nullptr : findProperty(id);
}

// ---------------------------------------------------------------------------------------------

Shaders::Shaders(World& world) : world_(world) {
  for (const auto& d : builtinShaderDescriptions()) add(d);
}

Shaders::~Shaders() = default;

Shader* Shaders::find(std::string_view name) const {
  for (const auto& s : shaders_) {
    // The match is exact, including case and the path-like prefix: "Color" does not find
    // "Unlit/Color".
    if (s->name() == name) return s.get();
  }
  return nullptr;
}

Shader& Shaders::add(const ShaderDescription& description) {
  // Names stay unique: a duplicate is logged, its description is ignored, and the caller gets the
  // shader that was there first.
  if (Shader* existing = find(description.name)) {
    world_.logger().error("Shader '" + std::string(description.name) + "' already exists");
    return *existing;
  }
  // Each shader has its own allocation, so pointers and references handed out earlier stay valid
  // when the vector grows.
  shaders_.push_back(std::make_unique<Shader>(description, names_));
  return *shaders_.back();
}

Shaders::GlobalValue& Shaders::globalSlot(std::string_view name, ShaderPropertyKind kind) {
  // Registers the name if needed, so a global can be set before any shader declares that property.
  const int id = names_.toId(name);
  for (auto& g : globals_) {
    if (g.id == id) {
      // Setting a global again under another kind reuses its slot. Only the kind changes here; the
      // setter then overwrites its own field and the others keep their old content.
      g.kind = kind;
      return g;
    }
  }
  // Growing the vector can move the slots, so the returned reference holds only until the next new
  // global. The setters write through it at once.
  globals_.push_back({id, kind, {}, {}, {}});
  return globals_.back();
}

const Shaders::GlobalValue* Shaders::findGlobal(std::string_view name) const {
  const int id = names_.find(name);
  // An unregistered name cannot have a global. A name that only a shader declares passes this test
  // but is not found in the loop.
  if (id < 0) return nullptr;
  for (const auto& g : globals_) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

void Shaders::setGlobalFloat(std::string_view name, float value) {
  globalSlot(name, ShaderPropertyKind::Float).vector = {value, 0.0f, 0.0f, 0.0f};
}
void Shaders::setGlobalInt(std::string_view name, int value) {
  // Stored as a float in x like the property defaults, so getGlobalFloat can read an integer
  // global too.
  globalSlot(name, ShaderPropertyKind::Int).vector = {static_cast<float>(value), 0.0f, 0.0f, 0.0f};
}
void Shaders::setGlobalVector(std::string_view name, Vector4 value) {
  globalSlot(name, ShaderPropertyKind::Vector).vector = value;
}
void Shaders::setGlobalColor(std::string_view name, Color value) {
  globalSlot(name, ShaderPropertyKind::Color).vector = {value.r, value.g, value.b, value.a};
}
void Shaders::setGlobalMatrix(std::string_view name, const Matrix4x4& value) {
  // Matrices and textures have their own fields; the numeric setters share the vector field.
  globalSlot(name, ShaderPropertyKind::Matrix).matrix = value;
}
void Shaders::setGlobalTexture(std::string_view name, Ref<Texture> value) {
  // An empty reference does not remove the slot; it stays, and getGlobalTexture returns null.
  globalSlot(name, ShaderPropertyKind::Texture).texture = std::move(value);
}

float Shaders::getGlobalFloat(std::string_view name) const {
  const GlobalValue* g = findGlobal(name);
  // The kind is not checked: reading a vector global of (2, 3, 4, 5) as a float gives 2.
  return g ? g->vector.x : 0.0f;
}
int Shaders::getGlobalInt(std::string_view name) const {
  // Goes through the float getter and rounds instead of truncating, so a float global of 2.7 reads
  // as 3. An unset name gives 0.
  return mathf::roundToInt(getGlobalFloat(name));
}
Vector4 Shaders::getGlobalVector(std::string_view name) const {
  const GlobalValue* g = findGlobal(name);
  return g ? g->vector : Vector4{};
}
Color Shaders::getGlobalColor(std::string_view name) const {
  const GlobalValue* g = findGlobal(name);
  // An unset colour reads as white, matching the default of colour properties, while
  // getGlobalVector gives zero for the same name.
  if (!g) return Color::white();
  return {g->vector.x, g->vector.y, g->vector.z, g->vector.w};
}
Matrix4x4 Shaders::getGlobalMatrix(std::string_view name) const {
  const GlobalValue* g = findGlobal(name);
  // An unset matrix reads as identity, so multiplying by it changes nothing.
  return g ? g->matrix : Matrix4x4::identity();
}
Texture* Shaders::getGlobalTexture(std::string_view name) const {
  const GlobalValue* g = findGlobal(name);
  return g ? g->texture.get() : nullptr;
}

}  // namespace engine
