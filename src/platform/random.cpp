#include "platform/random.h"

namespace tinwing {

int Random::Range(int low, int high) {
  if (high <= low) return low;
  std::uniform_int_distribution<int> dist(low, high - 1);
  return dist(engine_);
}

float Random::Range(float low, float high) {
  // 53 random bits mapped onto [0, 1] with both ends reachable, unlike
  // std::uniform_real_distribution whose upper bound is open.
  const double unit = static_cast<double>(engine_() >> 11) / static_cast<double>((1ull << 53) - 1);
  const double value = static_cast<double>(low) + (static_cast<double>(high) - low) * unit;
  return static_cast<float>(value);
}

}  // namespace tinwing
