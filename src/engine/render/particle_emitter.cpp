// The particle emitter's simulation. It runs in OnFrame with scaled time, so a paused game freezes
// effects and headless runs simulate exactly what a windowed run would draw.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/object.h"
#include "platform/render.h"
#include "platform/world.h"

namespace tinwing {

namespace {

// Emitters created without a seed still differ from each other, and repeat from run to run.
std::atomic<uint64_t> gEmitterCount{0};

uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

float ParticleEmitter::NextRandom() {
  return static_cast<float>(SplitMix(rng_) >> 40) / static_cast<float>(1ull << 24);
}

void ParticleEmitter::OnCreate() {
  rng_ = seed != 0 ? static_cast<uint64_t>(seed) : 0x1234567ull + gEmitterCount.fetch_add(1);
}

void ParticleEmitter::OnEnable() {
  rateCarry_ = 0;
  // Room for the most that can be alive, once: emitting then never grows the list.
  particles_.reserve(static_cast<std::size_t>(std::max(0, maxParticles)));
  Emit(burstCount);
}

void ParticleEmitter::OnDisable() { particles_.clear(); }

void ParticleEmitter::Emit(int count) {
  if (count <= 0) return;
  const int room = std::max(0, maxParticles - aliveCount());
  count = std::min(count, room);
  const Vec3 origin = transform().position();
  const Quat rot = transform().rotation();
  const float spread = Clamp(spreadDegrees, 0.0f, 180.0f) * kDegToRad;
  const float cosMax = std::cos(spread);
  for (int i = 0; i < count; ++i) {
    // Uniform direction inside a cone about +z: cos(theta) uniform in [cos(spread), 1].
    const float cosTheta = 1.0f - NextRandom() * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = NextRandom() * 2.0f * kPi;
    const Vec3 local{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
    const float s = speed * (1.0f + speedVariation * (NextRandom() * 2.0f - 1.0f));
    Particle p;
    p.position = origin;
    p.velocity = (rot * local) * s;
    p.spinAxis = Normalize(Vec3{NextRandom() - 0.5f, NextRandom() - 0.5f, NextRandom() - 0.5f});
    p.lifetime = lifetime > 0 ? lifetime * (0.75f + 0.5f * NextRandom()) : 1.0f;
    particles_.push_back(p);
  }
}

void ParticleEmitter::Simulate(float dt) {
  if (dt <= 0) return;
  const Vec3 g{0, -gravity, 0};
  for (Particle& p : particles_) {
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    p.age += dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (rate > 0) {
    rateCarry_ += rate * dt;
    // Whole particles due. Those beyond the room left are dropped here, which also keeps the
    // count inside an int for any rate content may give.
    const float due = std::floor(rateCarry_);
    const int room = std::max(0, maxParticles - aliveCount());
    const int n = due < static_cast<float>(room) ? static_cast<int>(due) : room;
    rateCarry_ = std::isfinite(rateCarry_) ? rateCarry_ - due : 0.0f;
    Emit(n);
  }
}

void ParticleEmitter::OnFrame() { Simulate(world().time().deltaTime()); }

Color ParticleEmitter::ColorOf(const Particle& p) const {
  return Lerp(startColor, endColor, p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
}

float ParticleEmitter::SizeOf(const Particle& p) const {
  return Lerp(startSize, endSize, p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
}

std::string ParticleEmitter::CheckFields() const {
  if (!(lifetime > 0)) return "lifetime: must be greater than 0 seconds";
  if (burstCount < 0) return "burstCount: must not be negative";
  if (rate < 0) return "rate: must not be negative";
  if (maxParticles < 0) return "maxParticles: must not be negative";
  return {};
}

void ParticleEmitter::Describe(TypeBuilder<ParticleEmitter>& b) {
  b.Field<&ParticleEmitter::burstCount>("burstCount")
      .Field<&ParticleEmitter::rate>("rate")
      .Field<&ParticleEmitter::speed>("speed")
      .Field<&ParticleEmitter::speedVariation>("speedVariation")
      .Field<&ParticleEmitter::spreadDegrees>("spreadDegrees")
      .Field<&ParticleEmitter::lifetime>("lifetime")
      .Field<&ParticleEmitter::gravity>("gravity")
      .Field<&ParticleEmitter::startSize>("startSize")
      .Field<&ParticleEmitter::endSize>("endSize")
      .Field<&ParticleEmitter::startColor>("startColor")
      .Field<&ParticleEmitter::endColor>("endColor")
      .Field<&ParticleEmitter::shape>("shape")
      .Field<&ParticleEmitter::mode>("mode")
      .Field<&ParticleEmitter::maxParticles>("maxParticles")
      .Field<&ParticleEmitter::seed>("seed");
}

}  // namespace tinwing
