// Scene data the exercise scenes share: materials of the exercises' own shaders, text panels
// on world-space canvases, a floor and a calm sky.
#pragma once

#include <string>

#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {
class Material;
class Mesh;
class Transform;
class UiText;
class World;
}  // namespace engine

namespace scenes {

// Registers the exercises' shaders first.
engine::Material& exerciseMaterial(engine::World& world, const char* shader, engine::Color color,
                                   const std::string& name);
// An additive glow of `color`, brighter toward its silhouette by `rim` (0..1).
engine::Material& glowMaterial(engine::World& world, engine::Color color, float rim,
                               const std::string& name);

// Particles drawn as soft round dots of light.
engine::Material& softParticles(engine::World& world, const std::string& name);

// A world-space canvas of `size` canvas units (a millimetre each) at `position` under `parent`,
// facing −z, with one text filling it.
engine::UiText& makeTextPanel(engine::World& world, const std::string& name,
                              engine::Transform* parent, engine::Vector3 position,
                              engine::Vector2 size, float fontSize, const std::string& text,
                              engine::Color color = engine::Color::white());

// A flat ring between two radii in the xy plane, facing −z as the quad does.
engine::Mesh& makeRingMesh(engine::World& world, float inner, float outer, int segments = 64);

// A lit round floor of `radius` metres at y = 0, a sky tinted `sky` and a soft light from above.
void makeCalmSurroundings(engine::World& world, engine::Color floor, engine::Color sky,
                          float radius = 6);

}  // namespace scenes
