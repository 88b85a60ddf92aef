// The best-run file: what is written reads back within its quantization, the path is flown by
// time between samples, and a damaged or hostile file is refused whole with a reason.
#include "game/world/best_run_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace tinwing::game {
namespace {

BestRun MadeRun(int samples) {
  BestRun run;
  run.origin = {0, 3, 120};
  run.finalDistance = 321;
  for (int i = 0; i < samples; ++i) {
    const float t = i * 0.1f;
    // A climb and a bank, so that no component is trivially zero.
    const Quat q = FromEuler({-10.0f * std::sin(t), 0, 30.0f * std::cos(t)});
    run.samples.push_back({{2.5f * std::sin(t), 3 + std::cos(t), 120 + 25.0f * t}, q, i / 2});
  }
  return run;
}

// 32-bit FNV-1a, computed here independently of the encoder. The cast to unsigned char matters:
// where char is signed, a byte of 0x80 or more would otherwise be sign-extended and flip the upper
// 24 bits too.
uint32_t Fnv1a(const std::string& bytes) {
  uint32_t hash = 2166136261u;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// Overwrites `size` bytes at `at` and makes the checksum fit again, as a hostile writer would.
void Patch(std::string& file, std::size_t at, const void* value, std::size_t size) {
  std::memcpy(file.data() + at, value, size);
  // The sum covers everything except the last four bytes, which hold it, so it has to be taken
  // after the new value is in place. `at` + `size` must therefore end before those four bytes.
  const uint32_t sum = Fnv1a(file.substr(0, file.size() - 4));
  std::memcpy(file.data() + file.size() - 4, &sum, 4);
}

TEST(BestRunFile, ReadsBackWhatWasWritten) {
  const BestRun run = MadeRun(600);
  const std::string file = EncodeBestRun(run);
  // 32 fixed bytes are 28 of header before the first sample and 4 of checksum after the last.
  EXPECT_EQ(file.size(), 32u + 20u * 600u);  // 12,000 bytes a minute at 10 samples a second
  BestRun back;
  std::string error;
  ASSERT_TRUE(DecodeBestRun(file, back, error)) << error;
  EXPECT_EQ(back.finalDistance, 321);
  EXPECT_EQ(back.samplePeriodMs, 100);
  EXPECT_EQ(back.origin, run.origin);
  ASSERT_EQ(back.samples.size(), run.samples.size());
  for (std::size_t i = 0; i < run.samples.size(); ++i) {
    const BestRunSample& a = run.samples[i];
    const BestRunSample& b = back.samples[i];
    EXPECT_LE(Distance(a.position, b.position), 0.01f) << "sample " << i;
    // q and -q are the same rotation, so the absolute dot product is compared. 0.99999 allows
    // about half a degree of difference.
    const float dot = a.rotation.x * b.rotation.x + a.rotation.y * b.rotation.y +
                      a.rotation.z * b.rotation.z + a.rotation.w * b.rotation.w;
    EXPECT_GT(std::fabs(dot), 0.99999f) << "sample " << i;
    EXPECT_EQ(a.distance, b.distance);
  }
}

TEST(BestRunFile, ValuesOutsideTheFormatAreHeldNotWrapped) {
  BestRun run = MadeRun(3);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  run.samples[0].position = {1000, -1000, nan};  // x, y beyond 327 units; z not a number
  // The expected x of +327.67 needs the origin replaced by 0 before offsets are taken: 1000 minus
  // infinity would be held at the negative end instead.
  run.origin.x = std::numeric_limits<float>::infinity();
  BestRun back;
  std::string error;
  ASSERT_TRUE(DecodeBestRun(EncodeBestRun(run), back, error)) << error;
  EXPECT_EQ(back.origin.x, 0);
  EXPECT_NEAR(back.samples[0].position.x, 327.67f, 0.01f);
  // Offsets are relative to the origin: -1000 - 3 = -1003 is held at -327.68, and adding the
  // origin's 3 gives -324.68.
  EXPECT_NEAR(back.samples[0].position.y, 3 - 327.68f, 0.01f);
  EXPECT_EQ(back.samples[0].position.z, run.origin.z);
}

TEST(BestRunFile, ThePathIsFlownByTimeBetweenSamples) {
  // No period is set, so the times below rest on the default of 100 ms: the two samples lie at 0
  // and 0.1 s.
  BestRun run;
  run.samples.push_back({{0, 3, 0}, Quat::Identity(), 0});
  run.samples.push_back({{2, 3, 10}, FromEuler({0, 0, 90}), 2});
  Vec3 p;
  Quat q;
  ASSERT_TRUE(run.PoseAt(0.05f, p, q));  // half way
  EXPECT_NEAR(p.x, 1, 1e-4f);
  EXPECT_NEAR(p.z, 5, 1e-4f);
  EXPECT_NEAR(ToEuler(q).z, 45, 0.5f);
  ASSERT_TRUE(run.PoseAt(-1, p, q));  // before the start: where it started
  EXPECT_EQ(p, Vec3(0, 3, 0));
  ASSERT_TRUE(run.PoseAt(0.1f, p, q));  // the last sample itself
  EXPECT_NEAR(p.z, 10, 1e-4f);
  // A recognisable value, to show that the refused calls leave the output pose alone.
  p = {7, 7, 7};
  EXPECT_FALSE(run.PoseAt(0.11f, p, q));  // past the end: nothing to show
  EXPECT_FALSE(run.PoseAt(std::numeric_limits<float>::quiet_NaN(), p, q));
  EXPECT_EQ(p, Vec3(7, 7, 7));
  EXPECT_FALSE(BestRun{}.PoseAt(0, p, q));
}

TEST(BestRunFile, DamagedAndHostileFilesAreRefusedWithTheReason) {
  const std::string good = EncodeBestRun(MadeRun(50));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const uint32_t huge = 0xffffffffu;
  const uint32_t tooMany = static_cast<uint32_t>(kBestRunMaxSamples + 1);
  const uint16_t version2 = 2, period0 = 0;
  const int32_t negative = -5;
  const int16_t zero[4] = {0, 0, 0, 0};
  struct Case {
    const char* what;
    std::function<std::string()> make;
    const char* reason;  // part of the message
  } cases[] = {
      {"empty", [] { return std::string(); }, "shorter than"},
      {"header only, cut", [&] { return good.substr(0, 20); }, "shorter than"},
      {"another file", [&] { return "PNG!" + good.substr(4); }, "not a best-run file"},
      {"newer version",
       [&] {
         std::string f = good;
         Patch(f, 4, &version2, 2);
         return f;
       },
       "format version 2"},
      {"no samples",
       [&] {
         std::string f = good;
         const uint32_t z = 0;
         Patch(f, 8, &z, 4);
         return f;
       },
       "claims 0 samples"},
      {"a huge sample count",
       [&] {
         std::string f = good;
         // In 32-bit arithmetic 32 + 20 * 4294967295 wraps to 12, so the count has to be refused
         // before a size is worked out from it.
         Patch(f, 8, &huge, 4);
         return f;
       },
       "claims 4294967295 samples"},
      {"one sample too many",
       [&] {
         std::string f = good;
         Patch(f, 8, &tooMany, 4);
         return f;
       },
       "samples; a path holds"},
      {"cut short", [&] { return good.substr(0, good.size() - 1); }, "cut short"},
      {"bytes after the end", [&] { return good + "x"; }, "bytes long, but 50 samples"},
      {"a flipped byte",
       [&] {
         std::string f = good;
         // Changed without Patch, so the stored checksum no longer fits.
         f[100] ^= 0x10;
         return f;
       },
       "checksum"},
      {"no time between samples",
       [&] {
         std::string f = good;
         Patch(f, 6, &period0, 2);
         return f;
       },
       "0 ms between samples"},
      {"negative final distance",
       [&] {
         std::string f = good;
         Patch(f, 12, &negative, 4);
         return f;
       },
       "negative"},
      {"origin not a number",
       [&] {
         std::string f = good;
         Patch(f, 20, &nan, 4);
         return f;
       },
       "start position"},
      {"a sample with no rotation",
       [&] {
         std::string f = good;
         // Byte 176: the header's 28, seven samples of 20, then 8 bytes of position. The zeros
         // cover all four 16-bit rotation components.
         Patch(f, 28 + 20 * 7 + 8, zero, 8);
         return f;
       },
       "sample 7 holds no rotation"},
  };
  for (const Case& c : cases) {
    // Two samples, unlike the 50 in the file, so a decoder that filled the output before refusing
    // would be noticed.
    BestRun out = MadeRun(2);
    std::string error;
    EXPECT_FALSE(DecodeBestRun(c.make(), out, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(out.samples.size(), 2u) << c.what << ": the output is left as it was";
  }
}

}  // namespace
}  // namespace tinwing::game
