// Small asset makers the scene builders share: materials by shader name, tone clips, primitives,
// and the default user of the simulated headset from the data root.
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
engine::AudioClip& makeTone(engine::World& world, const std::string& name, float hertz,
                            float seconds);
// A scene object under `parent` with a mesh and a material.
engine::SceneObject& makeShape(engine::World& world, const std::string& name,
                               engine::Transform* parent, engine::Mesh& mesh,
                               engine::Material& material);
// A scene object under `parent` with a particle system of that colour.
engine::SceneObject& makeParticles(engine::World& world, const std::string& name,
                                   engine::Transform* parent, engine::Material& material,
                                   engine::Color color, float rate);
// Makes users/<file> of the world's data root the simulated headset's user; logs an error saying
// why when the world has no data root or the file does not load.
void loadDefaultUser(engine::World& world, const std::string& file);

}  // namespace scenes
