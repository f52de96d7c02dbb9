// A CPU particle emitter: particles leave the object along its forward axis within a cone, move
// with their start speed (and gravity), and die at the end of their lifetime. The simulation is
// deterministic for a given seed and reuses its buffers, so frames allocate nothing. Particles
// age every step but move only when somebody looks at them: frames nobody draws or reads skip
// the motion of particles that die unseen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local, World };

struct Particle {
  Vector3 position;  // in the simulation space
  Vector3 velocity;
  float startLifetime = 0.0f;
  float remainingLifetime = 0.0f;
  float size = 1.0f;
  Color color = Color::white();
};

class ParticleSystem : public Component {
 public:
  ParticleSystem();
  // Settings only; the copy starts with no particles.
  ParticleSystem(const ParticleSystem& other);

  // --- Main settings ---
  const Color& startColor() const { return startColor_; }
  void setStartColor(Color c) { startColor_ = c; }
  float startSpeed() const { return startSpeed_; }
  void setStartSpeed(float s) { startSpeed_ = s; }
  float startSize() const { return startSize_; }
  void setStartSize(float s) { startSize_ = s; }
  float startLifetime() const { return startLifetime_; }
  void setStartLifetime(float seconds) { startLifetime_ = seconds; }
  int maxParticles() const { return maxParticles_; }
  // Live particles beyond a lower limit are dropped.
  void setMaxParticles(int n);
  // Particles per second while emitting.
  float emissionRate() const { return emissionRate_; }
  void setEmissionRate(float perSecond) { emissionRate_ = perSecond < 0 ? 0 : perSecond; }
  ParticleSystemSimulationSpace simulationSpace() const { return space_; }
  void setSimulationSpace(ParticleSystemSimulationSpace s) {
    space_ = s;
    ++changes_;
  }
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool on) { playOnAwake_ = on; }
  // A system that does not loop stops emitting after duration seconds.
  bool looping() const { return looping_; }
  void setLooping(bool on) { looping_ = on; }
  float duration() const { return duration_; }
  void setDuration(float seconds) { duration_ = seconds; }
  // Multiple of 9.81 m/s² downwards.
  float gravityModifier() const { return gravityModifier_; }
  void setGravityModifier(float g) { gravityModifier_ = g; }
  // Half-angle of the emission cone around forward, degrees.
  float shapeAngle() const { return shapeAngle_; }
  void setShapeAngle(float degrees) { shapeAngle_ = degrees; }
  std::uint32_t randomSeed() const { return seed_; }
  void setRandomSeed(std::uint32_t seed) { seed_ = seed; }

  // --- Playback ---
  // Starts emitting (from the start of the duration when not already playing).
  void play();
  // Stops emitting; live particles run out their lifetime.
  void stop();
  // Removes every live particle.
  void clear();
  // Emits count particles now, playing or not.
  void emit(int count);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  // Playing, or particles still alive.
  bool isAlive() const { return playing_ || !particles_.empty(); }
  // Seconds since play().
  float time() const { return time_; }

  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const {
    settle();
    return particles_;
  }
  // Changes whenever the live particles or their space may have, for what is derived from them.
  std::uint64_t changeCount() const { return changes_; }
  // Copies the live particles into `out`, as many as fit, and returns how many it copied.
  int getParticles(std::span<Particle> out) const;
  // The live particles become the first `count` of `in` (no more than it holds, nor than
  // maxParticles); one without remaining lifetime dies at the next step.
  void setParticles(std::span<const Particle> in, int count);
  void setParticles(std::span<const Particle> in) { setParticles(in, static_cast<int>(in.size())); }

  // Advances by dt seconds (update() does this each frame with the frame time).
  void simulate(float dt);

 protected:
  void awake() override;
  void update() override;

 private:
  friend class ParticleSystemRenderer;

  float random01();
  void emitOne();
  // Makes the motion the live particles owe, step by step as each step would have made it.
  void settle() const;
  // Replaces each dead particle by the last one, whose turn at that slot comes next.
  void removeDead(std::size_t dead);

  Color startColor_ = Color::white();
  float startSpeed_ = 5.0f;
  float startSize_ = 1.0f;
  float startLifetime_ = 5.0f;
  int maxParticles_ = 1000;
  float emissionRate_ = 10.0f;
  ParticleSystemSimulationSpace space_ = ParticleSystemSimulationSpace::Local;
  bool playOnAwake_ = true;
  bool looping_ = true;
  float duration_ = 5.0f;
  float gravityModifier_ = 0.0f;
  float shapeAngle_ = 25.0f;
  std::uint32_t seed_ = 0;

  bool playing_ = false;
  bool emitting_ = false;
  float time_ = 0.0f;
  double emitDebt_ = 0.0;  // fractional particles owed to the emission rate
  std::uint32_t rng_ = 1;
  // The particles as of their last move; remaining_[i] is particle i's remaining lifetime now
  // (aged in a pass of its own), owedFrom_[i] the first of steps_ it has not made yet (those
  // since it was born or last moved).
  struct Step {
    float dt;
    Vector3 fall;  // what gravity added to the velocity
  };
  mutable std::vector<Particle> particles_;
  std::vector<float> remaining_;
  mutable std::vector<std::uint32_t> owedFrom_;
  mutable std::vector<Step> steps_;
  std::uint64_t changes_ = 0;
};

enum class ParticleSystemRenderMode {
  Billboard,
  Stretch,
  HorizontalBillboard,
  VerticalBillboard,
  Mesh
};

// Draws the particles of the ParticleSystem on the same object.
class ParticleSystemRenderer : public Renderer {
 public:
  ParticleSystemRenderer() = default;
  ParticleSystemRenderer(const ParticleSystemRenderer& other);

  ParticleSystemRenderMode renderMode() const { return renderMode_; }
  void setRenderMode(ParticleSystemRenderMode m) { renderMode_ = m; }
  // Drawn per particle in Mesh mode.
  Mesh* mesh() const { return mesh_.get(); }
  void setMesh(Ref<Mesh> m) { mesh_ = std::move(m); }

  ParticleSystem* particleSystem() const;

 protected:
  bool drawableBounds(Bounds& out, bool& worldSpace) const override;
  bool drawableKey(DrawableKey& key) const override;

 private:
  ParticleSystemRenderMode renderMode_ = ParticleSystemRenderMode::Billboard;
  Ref<Mesh> mesh_;
  mutable Ref<ParticleSystem> system_;  // found on first use
};

}  // namespace engine
