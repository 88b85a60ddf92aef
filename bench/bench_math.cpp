// Costs of the platform math that every placement and every drawn object goes through: placement
// matrices, their inverse (camera and parent space), Euler conversions both ways, and steering
// rotations. Each iteration works on a small ring of inputs so the compiler cannot fold them.
#include <benchmark/benchmark.h>

#include <array>

#include "platform/math.h"

namespace tinwing {
namespace {

constexpr std::size_t kInputs = 64;

std::array<Vec3, kInputs> Angles() {
  std::array<Vec3, kInputs> out{};
  for (std::size_t i = 0; i < kInputs; ++i) {
    const float f = static_cast<float>(i);
    out[i] = {f * 7.3f - 200.0f, f * 13.1f, f * -5.7f + 30.0f};
  }
  return out;
}

void TrsAndInverse(benchmark::State& state) {
  const auto angles = Angles();
  std::size_t i = 0;
  for (auto _ : state) {
    const Vec3 a = angles[i++ % kInputs];
    const Mat4 m = TRS({a.x * 10.0f, 2.0f, 1500.0f + a.y}, FromEuler(a), {1.0f, 2.0f, 0.5f});
    benchmark::DoNotOptimize(Inverse(m));
  }
}
BENCHMARK(TrsAndInverse)->Name("Math/TRS_then_inverse");

void EulerRoundTrip(benchmark::State& state) {
  const auto angles = Angles();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ToEuler(FromEuler(angles[i++ % kInputs])));
}
BENCHMARK(EulerRoundTrip)->Name("Math/euler_to_rotation_and_back");

void SteeringRotations(benchmark::State& state) {
  const auto angles = Angles();
  std::size_t i = 0;
  Quat q = Quat::Identity();
  for (auto _ : state) {
    const Vec3 a = angles[i++ % kInputs];
    const Quat target = LookRotation(Normalize(a + Vec3{0, 0, 500}));
    q = Nlerp(q, FromToRotation(Vec3::Forward(), a) * target, 0.1f);
    benchmark::DoNotOptimize(q);
  }
}
BENCHMARK(SteeringRotations)->Name("Math/look_fromto_nlerp");

void MatrixProduct(benchmark::State& state) {
  const auto angles = Angles();
  std::size_t i = 0;
  for (auto _ : state) {
    const Vec3 a = angles[i++ % kInputs];
    const Mat4 parent = TRS(a, FromEuler(a), Vec3::One());
    const Mat4 child = TRS({1, 2, 3}, FromEuler({a.z, a.x, a.y}), {2, 2, 2});
    benchmark::DoNotOptimize(TransformPoint(parent * child, a));
  }
}
BENCHMARK(MatrixProduct)->Name("Math/parent_times_child_point");

}  // namespace
}  // namespace tinwing

BENCHMARK_MAIN();
