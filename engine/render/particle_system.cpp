/*
 * Runs a particle emitter whose motion is worked out late. Each simulate call ages the particles
 * at once in remaining_ but only notes the step's motion in steps_; settle replays the owed steps
 * later, for instance for getParticles or when the list is full. particles_, remaining_ and
 * owedFrom_ run in parallel, so they must grow, shrink and reorder together. owedFrom_ holds the
 * index of the first step a particle has not yet moved by. The renderer class at the end finds the
 * system on its object and reports its key and bounds.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
constexpr std::uint32_t kDefaultSeed = 0x9E3779B9u;
// Keeps rate × frame time sums that should be whole (10/s over 72 frames) from falling short.
constexpr double kEmitSlack = 1e-6;
// Steps owed before the particles move anyway: bounds the step list (about 14 s at 72 frames a
// second) while particles live far shorter than that.
constexpr std::size_t kMaxOwedSteps = 1024;
}  // namespace

ParticleSystem::ParticleSystem() { Component::onRenderImage(nullptr, nullptr); }

// Takes the settings only: live particles, owed steps, the clock and the random state are not
// copied.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      startColor_(other.startColor_),
      startSpeed_(other.startSpeed_),
      startSize_(other.startSize_),
      startLifetime_(other.startLifetime_),
      maxParticles_(other.maxParticles_),
      emissionRate_(other.emissionRate_),
      space_(other.space_),
      playOnAwake_(other.playOnAwake_),
      looping_(other.looping_),
      duration_(other.duration_),
      gravityModifier_(other.gravityModifier_),
      shapeAngle_(other.shapeAngle_),
      seed_(other.seed_) {}

void ParticleSystem::awake() {
  if (playOnAwake_) play();
}

void ParticleSystem::update() { simulate(world().time().deltaTime()); }

void ParticleSystem::setMaxParticles(int n) {
  maxParticles_ = std::max(n, 0);
  if (particleCount() > maxParticles_) {
    particles_.resize(static_cast<std::size_t>(maxParticles_));
    remaining_.resize(particles_.size());
    owedFrom_.resize(particles_.size());
  }
  particles_.reserve(static_cast<std::size_t>(maxParticles_));
  remaining_.reserve(static_cast<std::size_t>(maxParticles_));
  owedFrom_.reserve(static_cast<std::size_t>(maxParticles_));
  ++changes_;
}

int ParticleSystem::getParticles(std::span<Particle> out) const {
  settle();
  const std::size_t n = std::min(out.size(), particles_.size());
  std::copy_n(particles_.begin(), n, out.begin());
  return static_cast<int>(n);
}

void ParticleSystem::setParticles(std::span<const Particle> in, int count) {
  const std::size_t n = std::min({in.size(), static_cast<std::size_t>(std::max(count, 0)),
                                  static_cast<std::size_t>(maxParticles_)});
  particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
  remaining_.resize(n);
  for (std::size_t i = 0; i < n; ++i) remaining_[i] = particles_[i].remainingLifetime;
  // The given particles are already up to date, so steps owed by the old ones are dropped, not
  // replayed.
  owedFrom_.assign(n, 0);
  steps_.clear();
  ++changes_;
}

void ParticleSystem::play() {
  if (!playing_) {
    time_ = 0.0f;
    emitDebt_ = 0.0;
    // A zero state would stay zero for good under xorshift, so it is replaced; restarting from the
    // same seed repeats the same directions.
    rng_ = seed_ != 0 ? seed_ : kDefaultSeed;
  }
  playing_ = true;
  emitting_ = true;
  particles_.reserve(static_cast<std::size_t>(maxParticles_));
  remaining_.reserve(static_cast<std::size_t>(maxParticles_));
  owedFrom_.reserve(static_cast<std::size_t>(maxParticles_));
  steps_.reserve(kMaxOwedSteps);
}

// Live particles keep moving and ageing, since simulate handles them before it looks at playing_.
void ParticleSystem::stop() {
  playing_ = false;
  emitting_ = false;
  emitDebt_ = 0.0;
}

void ParticleSystem::clear() {
  particles_.clear();
  remaining_.clear();
  owedFrom_.clear();
  steps_.clear();
  ++changes_;
}

void ParticleSystem::emit(int count) {
  for (int i = 0; i < count; ++i) emitOne();
}

float ParticleSystem::random01() {
  // xorshift32: cheap and the same on every platform.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // Keeps the top 24 bits, which a float holds exactly, so the result runs from 0 to just below 1.
  return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::emitOne() {
  // Returning before the random calls means a full system does not advance the sequence.
  if (particleCount() >= maxParticles_) return;
  // A direction in the cone around +z, uniform in angle.
  const float spread = shapeAngle_ * mathf::kDeg2Rad * random01();
  const float around = 2.0f * kPi * random01();
  Vector3 dir{std::sin(spread) * std::cos(around), std::sin(spread) * std::sin(around),
              std::cos(spread)};
  Particle p;
  if (space_ == ParticleSystemSimulationSpace::World) {
    p.position = transform().position();
    dir = transform().rotation() * dir;
  }
  p.velocity = dir * startSpeed_;
  p.startLifetime = p.remainingLifetime = startLifetime_;
  p.size = startSize_;
  p.color = startColor_;
  particles_.push_back(p);
  remaining_.push_back(p.remainingLifetime);
  owedFrom_.push_back(static_cast<std::uint32_t>(steps_.size()));  // moves from the next step
  ++changes_;
}

// Brings particles_ up to date without raising changes_, as simulate already did that when it
// noted the step.
void ParticleSystem::settle() const {
  const std::size_t total = steps_.size();
  if (total == 0) return;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.remainingLifetime = remaining_[i];
    for (std::size_t s = owedFrom_[i]; s < total; ++s) {
      // Velocity first, then position, step by step: with gravity modifier 1 and two steps of 0.5
      // s, a particle at rest falls 2.4525 and then 4.905 units.
      p.velocity += steps_[s].fall;
      p.position += p.velocity * steps_[s].dt;
    }
  }
  steps_.clear();
  std::fill(owedFrom_.begin(), owedFrom_.end(), 0u);
}

// Fills each dead entry's place from the end, so the order of the particles can change. The index
// stays put after a move because the moved particle may be dead too: lifetimes {1, 0, 2, -1} with
// two dead become {1, -1, 2}, then {1, 2}.
void ParticleSystem::removeDead(std::size_t dead) {
  std::size_t n = particles_.size();
  for (std::size_t i = 0; i < n && dead > 0;) {
    if (!(remaining_[i] <= 0.0f)) {
      ++i;
      continue;
    }
    --n;
    --dead;
    if (i != n) {
      particles_[i] = particles_[n];
      remaining_[i] = remaining_[n];
      owedFrom_[i] = owedFrom_[n];
    }
  }
  particles_.resize(n);
  remaining_.resize(n);
  owedFrom_.resize(n);
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0.0f) return;
  if (!particles_.empty()) {
    ++changes_;
    // Settling before the append keeps the list within the capacity that play() reserves.
    if (steps_.size() == kMaxOwedSteps) settle();
    steps_.push_back({dt, Vector3::down() * (kGravity * gravityModifier_) * dt});
    // Each particle ages; the living owe this step's motion.
    float* remaining = remaining_.data();
    const std::size_t count = remaining_.size();
    std::size_t dead = 0;
    for (std::size_t i = 0; i < count; ++i) {
      remaining[i] -= dt;
      dead += remaining[i] <= 0.0f ? 1 : 0;
    }
    if (dead > 0) removeDead(dead);
    if (particles_.empty()) steps_.clear();
  }
  if (!playing_) return;
  time_ += dt;
  if (emitting_) {
    float emitTime = dt;
    if (!looping_ && time_ >= duration_) {
      // Only the part of the step before the end counts: duration 1, dt 0.05 and time_ 1.02 leave
      // 0.03 s.
      emitTime = std::max(0.0f, dt - (time_ - duration_));
      emitting_ = false;
    }
    emitDebt_ += static_cast<double>(emissionRate_) * emitTime;
    // A debt of 3.3 emits 3 and carries 0.3 over; the slack may round up past the debt, so the
    // rest is held at 0 or above.
    const double whole = std::floor(emitDebt_ + kEmitSlack);
    emitDebt_ = std::max(0.0, emitDebt_ - whole);
    // Comes after the ageing above, so new particles first age and move in the next call.
    emit(static_cast<int>(whole));
  }
  // A one-shot system counts as playing until its last particle dies.
  if (!emitting_ && particles_.empty()) playing_ = false;
}

// ---------------------------------------------------------------------------------------------

ParticleSystemRenderer::ParticleSystemRenderer(const ParticleSystemRenderer& other)
    : Renderer(other), renderMode_(other.renderMode_), mesh_(other.mesh_) {}

ParticleSystem* ParticleSystemRenderer::particleSystem() const {
  // Looked up again as long as no system is found, then kept.
  if (!system_) system_ = getComponent<ParticleSystem>();
  return system_.get();
}

bool ParticleSystemRenderer::drawableKey(DrawableKey& key) const {
  if (const ParticleSystem* ps = particleSystem()) {
    key = {ps, ps->instanceId(), ps->changeCount()};
  }
  return true;
}

bool ParticleSystemRenderer::drawableBounds(Bounds& out, bool& worldSpace) const {
  const ParticleSystem* ps = particleSystem();
  if (!ps || ps->particles().empty()) return false;
  const auto& particles = ps->particles();
  Vector3 lo = particles.front().position, hi = lo;
  float size = 0.0f;
  for (const Particle& p : particles) {
    lo = Vector3::min(lo, p.position);
    hi = Vector3::max(hi, p.position);
    // The largest particle sets the margin, wherever it lies in the cloud.
    size = std::max(size, p.size);
  }
  out.setMinMax(lo, hi);
  out.expand(size);
  worldSpace = ps->simulationSpace() == ParticleSystemSimulationSpace::World;
  return true;
}

}  // namespace engine
