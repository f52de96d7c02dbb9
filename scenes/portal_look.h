// What the portal visit looks like, built in code: the scene's own shaders (the beam, the aura
// that fills the view), the beam's generated textures, glowing particle effects and the visiting
// creature's body.
#pragma once

#include <string>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/particle_system.h"

namespace engine {
class Material;
class Mesh;
class SceneObject;
class Texture2D;
class Transform;
class World;
}  // namespace engine

namespace scenes {

// "Mindful/Beam": a line textured across with "_MainTex" (the beam's core) and along with
// "_Noise", both tiled per metre by their texture scales and scrolling along the beam at "_Scroll"
// (tiles per second: x the core, y the noise); adds "_Color" × "_Intensity".
// "Mindful/Aura": a shell seen from either side and through everything, that tints the view in
// "_Color" at its alpha × "_Opacity".
// Registers both in the world unless they are there already.
void registerPortalShaders(engine::World& world);

// The beam's core across a line (bright in the middle, gone at the edges, in pulses along it) and
// a strip of smooth noise; both repeat along their width.
engine::Texture2D& makeBeamTexture(engine::World& world);
engine::Texture2D& makeNoiseTexture(engine::World& world);

// A particle effect: what leaves the emitter, how fast, for how long.
struct Effect {
  engine::Color color = engine::Color::white();
  float rate = 10;     // particles per second
  float size = 0.05f;  // metres
  float speed = 0.3f;  // metres per second along the emitter's forward, within `cone`
  float lifetime = 1;  // seconds
  float cone = 25;     // half-angle, degrees
  float gravity = 0;   // multiple of 9.81 m/s² down
  bool world = false;  // particles stay where they were emitted as the emitter moves
  engine::ParticleSystemRenderMode mode = engine::ParticleSystemRenderMode::Billboard;
};

// A scene object under `parent` with a particle system of the effect drawn with the material.
engine::SceneObject& makeEffect(engine::World& world, const std::string& name,
                                engine::Transform* parent, engine::Material& material,
                                const Effect& effect);

// A glowing particle material: additive, a soft sprite, `intensity` times its colour (above 1
// it blooms), fading over the last part of each particle's life and within `nearFade` metres of
// the eye.
engine::Material& makeGlowMaterial(engine::World& world, const std::string& name, float intensity,
                                   float nearFade = 0.2f);

// The creature's materials.
struct CreatureLook {
  engine::Mesh& sphere;
  engine::Mesh& cube;
  engine::Material& skin;    // lit, the body
  engine::Material& dark;    // the eyes and the mouth
  engine::Material& shine;   // glowing: the eyes' highlights
  engine::Material& bulbs;   // glowing: the tips of the antennae
  engine::Material& thrust;  // particles: the glow it floats on
};

// The creature's body under `alien`, after its seven chakra lights: a round body with arms, a
// head with two large eyes, a mouth and two antennae with glowing tips, floating on a soft glow,
// and turning to face the user. Lights 0 to 6 are placed in a column on its front, root to crown.
// Made in units of the creature's own scale (about 2.1 tall).
void buildCreatureBody(engine::World& world, engine::SceneObject& alien, const CreatureLook& look);

}  // namespace scenes
