// The one seedable random generator of the game (--seed). Tests seed it.
// Implemented in platform/random.cpp.
#pragma once

#include <cstdint>
#include <random>

namespace tinwing {

class Random {
 public:
  void Seed(uint64_t seed) { engine_.seed(seed); }
  // Uniform integer in [low, high); returns low when high <= low.
  int Range(int low, int high);
  // Uniform float in [low, high].
  float Range(float low, float high);
  // Uniform float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine_{0x7417u};
};

}  // namespace tinwing
