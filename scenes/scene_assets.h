// Small asset makers the scene builders share: materials by shader name, tone clips, primitives.
#pragma once

#include <string>

#include "engine/math/color.h"

namespace engine {
class AudioClip;
class Material;
class Mesh;
class SceneObject;
class Transform;
class World;
}  // namespace engine

namespace scenes {

// A material of the named shader with its main colour set (the shader must exist).
engine::Material& makeMaterial(engine::World& world, const std::string& shader, engine::Color color,
                               const std::string& name);
// A sine tone fading in and out, for the scenes' sounds.
engine::AudioClip& makeTone(engine::World& world, const std::string& name, float hertz, float seconds);
// A scene object under `parent` with a mesh and a material.
engine::SceneObject& makeShape(engine::World& world, const std::string& name, engine::Transform* parent,
                               engine::Mesh& mesh, engine::Material& material);
// A scene object under `parent` with a particle system of that colour.
engine::SceneObject& makeParticles(engine::World& world, const std::string& name, engine::Transform* parent,
                                   engine::Material& material, engine::Color color, float rate);

}  // namespace scenes
