/*
 * Registers application shaders and keeps each one's source beside the shader made from it.
 * Registration turns the source into a description, has `Shaders` build the shader from that, then
 * moves the source into an entry. Lookups go by the shader's address, so a built-in finds no
 * entry. The back end hangs its own data on the same entry, where it lives as long as the text.
 */
#include "engine/render/shader_library.h"

#include <utility>

#include "engine/core/world.h"

namespace engine {

using Property = ShaderSource::Property;

Property Property::floatValue(std::string name, float value) {
  return {std::move(name), ShaderPropertyKind::Float, {value, 0.0f, 0.0f, 0.0f}};
}
Property Property::intValue(std::string name, int value) {
  // The int is kept as a float in x, exact for whole numbers up to 16,777,216 either side of zero.
  return {std::move(name), ShaderPropertyKind::Int, {static_cast<float>(value), 0.0f, 0.0f, 0.0f}};
}
Property Property::color(std::string name, Vector4 value) {
  return {std::move(name), ShaderPropertyKind::Color, value};
}
Property Property::vector(std::string name, Vector4 value) {
  return {std::move(name), ShaderPropertyKind::Vector, value};
}
Property Property::matrix(std::string name) {
  return {std::move(name), ShaderPropertyKind::Matrix, {}};
}
Property Property::texture(std::string name) {
  return {std::move(name), ShaderPropertyKind::Texture, {}};
}

ShaderLibrary::ShaderLibrary(World& world) : world_(world), shaders_(world.service<Shaders>()) {}

ShaderLibrary::~ShaderLibrary() {
  // The shaders outlive this service (it was made after them); their programs may point into
  // the sources held here.
  for (const auto& e : entries_) e->shader->setBackendResource(nullptr);
}

Shader& ShaderLibrary::registerShader(World& world, std::string_view name, ShaderSource source) {
  return world.service<ShaderLibrary>().add(name, std::move(source));
}

Shader& ShaderLibrary::add(std::string_view name, ShaderSource source) {
  if (Shader* existing = shaders_.find(name)) {
    world_.logger().error("Shader '" + std::string(name) +
                          "' already exists; the new source is not used");
    return *existing;
  }
  ShaderDescription description;
  // The description only borrows its names as views into name and source, so the shader must be
  // added before source is moved into the entry.
  description.name = name;
  description.renderQueue = source.renderQueue;
  description.state = source.state;
  description.properties.reserve(source.properties.size());
  for (const Property& p : source.properties) {
    description.properties.push_back({p.name, p.kind, p.defaultValue});
  }
  Shader& shader = shaders_.add(description);
  entries_.push_back(std::make_unique<Entry>(Entry{&shader, std::move(source), nullptr}));
  return shader;
}

ShaderLibrary::Entry* ShaderLibrary::find(const Shader& shader) const {
  for (const auto& e : entries_) {
    if (e->shader == &shader) return e.get();
  }
  return nullptr;
}

const ShaderSource* ShaderLibrary::source(const Shader& shader) const {
  const Entry* e = find(shader);
  return e ? &e->source : nullptr;
}

BackendResource* ShaderLibrary::backendSource(const Shader& shader) const {
  const Entry* e = find(shader);
  return e ? e->backend.get() : nullptr;
}

void ShaderLibrary::setBackendSource(const Shader& shader, std::unique_ptr<BackendResource> made) {
  // For a shader without an entry nothing is stored, and what was made is freed when the call
  // returns.
  if (Entry* e = find(shader)) e->backend = std::move(made);
}

}  // namespace engine
