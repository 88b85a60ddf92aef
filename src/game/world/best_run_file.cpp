/*
 * Converts a best run between its in-memory form and the bytes of its file, and interpolates poses
 * along it for playback. EncodeBestRun appends fields through the Put helpers and DecodeBestRun
 * takes them back through Reader, so the two must list the same fields in the same order and
 * widths. Reader does no bounds checks, so decoding settles the total size before it reads
 * samples. Positions travel as offsets from the origin, which is why the origin comes before them.
 */
#include "game/world/best_run_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/checksum.h"

namespace tinwing::game {

namespace {

// Four separate characters with no terminating zero, so sizeof gives exactly the 4 bytes written
// and compared.
constexpr char kMagic[4] = {'T', 'W', 'G', 'H'};
constexpr float kCentimetres = 100.0f;
constexpr float kRotationScale = 32767.0f;
// An origin farther out than this is not a place the airplane can reach.
constexpr float kMaxOrigin = 1.0e6f;

// Shifting fixes the byte order whatever the machine uses: 0x1234 goes out as 34 then 12.
void PutU16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutI16(std::string& out, int16_t v) { PutU16(out, static_cast<uint16_t>(v)); }
void PutI32(std::string& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }
void PutF32(std::string& out, float v) { PutU32(out, std::bit_cast<uint32_t>(v)); }

// Rounds into [lo, hi]; not finite reads 0.
template <class T>
T Quantize(float value, float scale) {
  const double v = static_cast<double>(value) * scale;
  if (!std::isfinite(v)) return 0;
  // The limits are held in double because float would round 2147483647 up to 2147483648, which no
  // longer fits the cast. An x offset of 400 units becomes 40000 and is held at 32767.
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  return static_cast<T>(std::clamp(std::round(v), lo, hi));
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint16_t U16() {
    // Read as unsigned, since a plain char of 0x80 or more could turn negative and spoil the
    // combined value.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at_);
    at_ += 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  uint32_t U32() {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at_);
    at_ += 4;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() { return std::bit_cast<float>(U32()); }
  void Skip(std::size_t n) { at_ += n; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;  // callers check the size before reading
};

}  // namespace

float BestRun::duration() const {
  if (samples.empty()) return 0;
  // The samples enclose one period fewer than their count: 3 samples at 100 ms last 0.2 s.
  return static_cast<float>(samples.size() - 1) * static_cast<float>(samplePeriodMs) / 1000.0f;
}

bool BestRun::PoseAt(float seconds, Vec3& position, Quat& rotation) const {
  if (samples.empty() || !std::isfinite(seconds) || seconds > duration()) return false;
  // At 0.25 s with a 100 ms period this is 2.5: index 2, t 0.5, halfway between samples 2 and 3.
  const float at = std::max(0.0f, seconds) * 1000.0f / static_cast<float>(samplePeriodMs);
  const auto index = std::min(static_cast<std::size_t>(at), samples.size() - 1);
  const BestRunSample& a = samples[index];
  // At the last sample there is no next one, so it is blended with itself.
  const BestRunSample& b = samples[std::min(index + 1, samples.size() - 1)];
  const float t = at - static_cast<float>(index);
  position = Lerp(a.position, b.position, t);
  rotation = Nlerp(a.rotation, b.rotation, t);
  return true;
}

std::string EncodeBestRun(const BestRun& run) {
  const std::size_t count = std::min(run.samples.size(), kBestRunMaxSamples);
  std::string out;
  out.reserve(kBestRunHeaderBytes + count * kBestRunSampleBytes + 4);
  out.append(kMagic, sizeof kMagic);
  PutU16(out, kBestRunVersion);
  // This clamp only makes the period fit 16 bits; DecodeBestRun accepts a narrower range.
  PutU16(out, static_cast<uint16_t>(std::clamp(run.samplePeriodMs, 1, 65535)));
  // A run without samples still encodes, but DecodeBestRun refuses a count of 0.
  PutU32(out, static_cast<uint32_t>(count));
  PutI32(out, std::max(0, run.finalDistance));
  const auto finiteOr0 = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  // The cleaned origin serves both the header and the offsets below, so adding them back up gives
  // the recorded positions.
  const Vec3 origin{finiteOr0(run.origin.x), finiteOr0(run.origin.y), finiteOr0(run.origin.z)};
  PutF32(out, origin.x);
  PutF32(out, origin.y);
  PutF32(out, origin.z);
  for (std::size_t i = 0; i < count; ++i) {
    const BestRunSample& s = run.samples[i];
    PutI16(out, Quantize<int16_t>(s.position.x - origin.x, kCentimetres));
    PutI16(out, Quantize<int16_t>(s.position.y - origin.y, kCentimetres));
    // Forward travel gets 32 bits, because 16 would run out after about 327 units.
    PutI32(out, Quantize<int32_t>(s.position.z - origin.z, kCentimetres));
    PutI16(out, Quantize<int16_t>(s.rotation.x, kRotationScale));
    PutI16(out, Quantize<int16_t>(s.rotation.y, kRotationScale));
    PutI16(out, Quantize<int16_t>(s.rotation.z, kRotationScale));
    PutI16(out, Quantize<int16_t>(s.rotation.w, kRotationScale));
    PutI32(out, s.distance);
  }
  // The checksum is computed before its own bytes are appended, so it does not cover itself.
  PutU32(out, Fnv1a32(out));
  return out;
}

bool DecodeBestRun(std::string_view bytes, BestRun& out, std::string& error) {
  const std::size_t size = bytes.size();
  // Past this check the whole header and the 4 checksum bytes are there to read.
  if (size < kBestRunHeaderBytes + 4) {
    error = "it is " + std::to_string(size) + " bytes long, shorter than the " +
            std::to_string(kBestRunHeaderBytes + 4) + " of an empty path";
    return false;
  }
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "it is not a best-run file (it does not start with \"TWGH\")";
    return false;
  }
  Reader in(bytes);
  in.Skip(sizeof kMagic);
  const int version = in.U16();
  if (version != kBestRunVersion) {
    error = "it has format version " + std::to_string(version) + "; this build reads version " +
            std::to_string(kBestRunVersion);
    return false;
  }
  const int periodMs = in.U16();
  const uint32_t count = in.U32();
  // Bounding the count first keeps the size calculation and the later allocation small.
  if (count == 0 || count > kBestRunMaxSamples) {
    error = "it claims " + std::to_string(count) + " samples; a path holds 1 to " +
            std::to_string(kBestRunMaxSamples);
    return false;
  }
  const std::size_t expected = kBestRunHeaderBytes + count * kBestRunSampleBytes + 4;
  // Exact equality also refuses trailing bytes, and it keeps the sample loop within the data.
  if (size != expected) {
    error = "it is " + std::to_string(size) + " bytes long, but " + std::to_string(count) +
            " samples take " + std::to_string(expected) + (size < expected ? " (cut short)" : "");
    return false;
  }
  // A second reader fetches the checksum so that the first keeps its place after the count.
  Reader tail(bytes.substr(size - 4));
  if (tail.U32() != Fnv1a32(bytes.substr(0, size - 4))) {
    error = "its checksum does not match its contents (the file is damaged)";
    return false;
  }
  // A matching checksum only shows the bytes are unchanged, so the values still need their own
  // checks.
  if (periodMs < 10 || periodMs > 1000) {
    error = "it has " + std::to_string(periodMs) + " ms between samples; 10 to 1000 are allowed";
    return false;
  }
  BestRun run;
  run.samplePeriodMs = periodMs;
  run.finalDistance = in.I32();
  if (run.finalDistance < 0) {
    error = "its final distance " + std::to_string(run.finalDistance) + " is negative";
    return false;
  }
  run.origin.x = in.F32();
  run.origin.y = in.F32();
  run.origin.z = in.F32();
  for (float v : {run.origin.x, run.origin.y, run.origin.z}) {
    // NaN compares false with everything, so the magnitude test alone would let it through.
    if (!std::isfinite(v) || std::fabs(v) > kMaxOrigin) {
      error = "its start position is not a finite place within 10^6 units";
      return false;
    }
  }
  run.samples.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    BestRunSample& s = run.samples[i];
    s.position.x = run.origin.x + static_cast<float>(in.I16()) / kCentimetres;
    s.position.y = run.origin.y + static_cast<float>(in.I16()) / kCentimetres;
    s.position.z = run.origin.z + static_cast<float>(in.I32()) / kCentimetres;
    Quat q;
    q.x = static_cast<float>(in.I16()) / kRotationScale;
    q.y = static_cast<float>(in.I16()) / kRotationScale;
    q.z = static_cast<float>(in.I16()) / kRotationScale;
    q.w = static_cast<float>(in.I16()) / kRotationScale;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Quantizing a unit rotation keeps its length within a hair of 1.
    if (length < 0.9f || length > 1.1f) {
      error = "sample " + std::to_string(i) + " holds no rotation (its length is " +
              std::to_string(length) + ")";
      return false;
    }
    // Dividing by the length removes the rounding error; the check above rules out a zero divisor.
    s.rotation = {q.x / length, q.y / length, q.z / length, q.w / length};
    s.distance = in.I32();
  }
  // Filled in only now, so every earlier return leaves the caller's run alone.
  out = std::move(run);
  return true;
}

}  // namespace tinwing::game
