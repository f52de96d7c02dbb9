/*
 * Stores per-material values in one flat list per kind and falls back to the shader's declared
 * defaults for scalars and vectors. Name-based calls turn the name into an id first: writes intern
 * it, reads only look it up. A negative id means there is no such property, which setters ignore
 * and getters answer with a fallback. Value setters that store something raise version_, so a new
 * setter must do so too. Lookups scan linearly, and the pointers they return last only until the
 * list next grows.
 */
#include "engine/render/material.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

template <class List>
auto* findIn(List& list, int id) {
  for (auto& entry : list) {
    if (entry.id == id) return &entry;
  }
  // The cast gives both returns one type; for a const list that is a pointer to const.
  return static_cast<decltype(&list.front())>(nullptr);
}

// Overwrites the value stored under `id`, or appends it.
template <class List, class Value>
void store(List& list, int id, const Value& value) {
  if (auto* e = findIn(list, id)) {
    e->value = value;
  } else {
    list.push_back({id, value});
  }
}

Color toColor(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
Vector4 toVector(Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

Material::Material(Shader* shader) : shader_(shader) {}

// The body fills in the values and leaves instanceUsers_ at -1, so a copy of an instance does not
// count as one itself.
Material::Material(const Material& other) : Object(other), shader_(other.shader_) {
  copyPropertiesFrom(other);
}

Material::~Material() = default;

void Material::setShader(Shader* shader) {
  shader_ = shader;
  ++version_;
}

// Replaces the lists whole, so values that only this material had are lost; the texture entries
// refer to the same textures as the other's.
void Material::copyPropertiesFrom(const Material& other) {
  if (&other == this) return;
  shader_ = other.shader_;
  renderQueue_ = other.renderQueue_;
  scalars_ = other.scalars_;
  vectors_ = other.vectors_;
  matrices_ = other.matrices_;
  textures_ = other.textures_;
  keywords_ = other.keywords_;
  ++version_;
}

int Material::renderQueue() const {
  // Zero is a valid override, as only negative values mean unset.
  if (renderQueue_ >= 0) return renderQueue_;
  return shader_ ? shader_->renderQueue() : renderQueue::kGeometry;
}

// Null only for an unregistered material without a shader, in which case name-based writes are
// dropped.
ShaderPropertyNames* Material::names() const {
  if (shader_) return &shader_->propertyNames();
  // A material without a shader still keeps values, under the world's names.
  return isRegistered() ? &world().service<Shaders>().propertyNames() : nullptr;
}

int Material::findId(std::string_view name) const {
  ShaderPropertyNames* n = names();
  return n ? n->find(name) : -1;
}

// Adds an unknown name to the table. Reads go through findId instead, so merely asking for a
// property leaves the table alone.
int Material::internId(std::string_view name) {
  ShaderPropertyNames* n = names();
  return n ? n->toId(name) : -1;
}

const ShaderProperty* Material::declared(int id) const {
  return shader_ && id >= 0 ? shader_->findProperty(id) : nullptr;
}

bool Material::hasProperty(int id) const {
  if (id < 0) return false;
  if (declared(id)) return true;
  // A stored value counts even when the shader does not declare the property, and so does a
  // texture slot made just to hold a scale.
  return findIn(scalars_, id) || findIn(vectors_, id) || findIn(matrices_, id) ||
         findIn(textures_, id);
}

bool Material::hasProperty(std::string_view name) const { return hasProperty(findId(name)); }

// --- Scalars ---

void Material::setFloat(int id, float value) {
  if (id < 0) return;
  store(scalars_, id, value);
  ++version_;
}
void Material::setFloat(std::string_view name, float value) { setFloat(internId(name), value); }

float Material::getFloat(int id) const {
  if (id < 0) return 0.0f;
  if (const auto* e = findIn(scalars_, id)) return e->value;
  // A scalar default sits in the first component of the declared vector.
  if (const ShaderProperty* p = declared(id)) return p->defaultValue.x;
  return 0.0f;
}
float Material::getFloat(std::string_view name) const { return getFloat(findId(name)); }

// Ints are stored as floats, as the GPU sees them.
void Material::setInt(int id, int value) { setFloat(id, static_cast<float>(value)); }
void Material::setInt(std::string_view name, int value) { setInt(internId(name), value); }
// Floats hold every whole number exactly only up to 16777216, so a stored 16777217 reads back as
// 16777216.
int Material::getInt(int id) const { return mathf::roundToInt(getFloat(id)); }
int Material::getInt(std::string_view name) const { return getInt(findId(name)); }

// --- Vectors and colours ---

void Material::setVector(int id, Vector4 value) {
  if (id < 0) return;
  store(vectors_, id, value);
  ++version_;
}
void Material::setVector(std::string_view name, Vector4 value) { setVector(internId(name), value); }

Vector4 Material::getVector(int id) const {
  if (id < 0) return {};
  if (const auto* e = findIn(vectors_, id)) return e->value;
  if (const ShaderProperty* p = declared(id)) return p->defaultValue;
  return {};
}
Vector4 Material::getVector(std::string_view name) const { return getVector(findId(name)); }

void Material::setColor(int id, Color value) { setVector(id, toVector(value)); }
void Material::setColor(std::string_view name, Color value) { setColor(internId(name), value); }

// Reads the same list as getVector but falls back to white instead of zeros.
Color Material::getColor(int id) const {
  if (id < 0) return Color::white();
  if (const auto* e = findIn(vectors_, id)) return toColor(e->value);
  if (const ShaderProperty* p = declared(id)) return toColor(p->defaultValue);
  return Color::white();
}
Color Material::getColor(std::string_view name) const { return getColor(findId(name)); }

Color Material::color() const {
  // kBaseColor stands in only when kColor is neither declared nor stored; with neither property
  // present the result is white.
  if (!hasProperty(ShaderPropertyNames::kColor) && hasProperty(ShaderPropertyNames::kBaseColor)) {
    return getColor(ShaderPropertyNames::kBaseColor);
  }
  return getColor(ShaderPropertyNames::kColor);
}

void Material::setColor(Color value) {
  // The fixed ids skip internId, so its refusal without a name table is repeated here.
  if (!names()) return;
  // Stored even if undeclared, so color() then finds it first.
  setColor(ShaderPropertyNames::kColor, value);
  if (declared(ShaderPropertyNames::kBaseColor)) setColor(ShaderPropertyNames::kBaseColor, value);
}

// --- Matrices ---

void Material::setMatrix(int id, const Matrix4x4& value) {
  if (id < 0) return;
  store(matrices_, id, value);
  ++version_;
}
void Material::setMatrix(std::string_view name, const Matrix4x4& value) {
  setMatrix(internId(name), value);
}
Matrix4x4 Material::getMatrix(int id) const {
  if (const auto* e = id < 0 ? nullptr : findIn(matrices_, id)) return e->value;
  return Matrix4x4::identity();
}
Matrix4x4 Material::getMatrix(std::string_view name) const { return getMatrix(findId(name)); }

// --- Textures ---

Material::TextureValue& Material::textureSlot(int id) {
  if (auto* e = findIn(textures_, id)) return *e;
  // A fresh slot has scale 1 and offset 0, so the texture and its tiling can be set in either
  // order.
  textures_.push_back({id, {}, {1.0f, 1.0f, 0.0f, 0.0f}});
  return textures_.back();
}

const Material::TextureValue* Material::findTexture(int id) const {
  return id < 0 ? nullptr : findIn(textures_, id);
}

void Material::setTexture(int id, Ref<Texture> texture) {
  if (id < 0) return;
  // Keeps the slot's scale and offset; an empty texture leaves the slot in place.
  textureSlot(id).texture = std::move(texture);
  ++version_;
}
void Material::setTexture(std::string_view name, Ref<Texture> texture) {
  setTexture(internId(name), std::move(texture));
}
Texture* Material::getTexture(int id) const {
  const TextureValue* e = findTexture(id);
  return e ? e->texture.get() : nullptr;
}
Texture* Material::getTexture(std::string_view name) const { return getTexture(findId(name)); }

void Material::setTextureScale(std::string_view name, Vector2 scale) {
  const int id = internId(name);
  if (id < 0) return;
  TextureValue& e = textureSlot(id);
  // x and y hold the scale, z and w the offset: scale (2, 3) and offset (0.5, 0) make {2, 3, 0.5,
  // 0}.
  e.scaleOffset.x = scale.x;
  e.scaleOffset.y = scale.y;
  ++version_;
}
Vector2 Material::getTextureScale(std::string_view name) const {
  const TextureValue* e = findTexture(findId(name));
  return e ? Vector2{e->scaleOffset.x, e->scaleOffset.y} : Vector2::one();
}
void Material::setTextureOffset(std::string_view name, Vector2 offset) {
  const int id = internId(name);
  if (id < 0) return;
  TextureValue& e = textureSlot(id);
  e.scaleOffset.z = offset.x;
  e.scaleOffset.w = offset.y;
  ++version_;
}
Vector2 Material::getTextureOffset(std::string_view name) const {
  const TextureValue* e = findTexture(findId(name));
  return e ? Vector2{e->scaleOffset.z, e->scaleOffset.w} : Vector2::zero();
}

// --- Keywords ---

void Material::enableKeyword(std::string_view keyword) {
  // Keeps keywords_ free of duplicates, and the version unchanged when there is nothing to add.
  if (isKeywordEnabled(keyword)) return;
  keywords_.emplace_back(keyword);
  ++version_;
}
void Material::disableKeyword(std::string_view keyword) {
  if (std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; }) > 0) {
    ++version_;
  }
}
bool Material::isKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

}  // namespace engine
