/*
 * Collects frame times into a log-scaled histogram and writes a run's figures as one line of JSON.
 * Add turns a duration into a bin index, and Percentile walks the bins back to a duration, so both
 * depend on the same bin constants. SummaryLine formats the numbers first, then splices in the
 * escaped strings.
 */
#include "app/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tinwing {

namespace {
constexpr double kMinLog = -4;  // 1e-4 ms
constexpr double kMaxLog = 5;   // 1e5 ms
constexpr int kBinsPerDecade = 64;
// (5 - -4) * 64 gives 576 bins.
constexpr int kBins = static_cast<int>((kMaxLog - kMinLog) * kBinsPerDecade);
}  // namespace

FrameTimes::FrameTimes() : bins_(kBins, 0) {}

void FrameTimes::Add(double ms) {
  // 1 ms lands in bin (0 + 4) * 64 = 256. Zero, negative and NaN times skip the logarithm and
  // count in bin 0.
  double position = ms > 0 ? (std::log10(ms) - kMinLog) * kBinsPerDecade : 0;
  // An infinite time goes to the last bin, since converting infinity to an index would be
  // undefined.
  if (!std::isfinite(position)) position = ms > 0 ? kBins - 1 : 0;
  ++bins_[static_cast<std::size_t>(std::clamp(position, 0.0, static_cast<double>(kBins - 1)))];
  ++count_;
}

double FrameTimes::Percentile(double p) const {
  if (count_ == 0) return 0;
  auto rank =
      static_cast<uint64_t>(std::ceil(std::clamp(p, 0.0, 1.0) * static_cast<double>(count_)));
  // p = 0 gives rank 0, which every bin would satisfy; rank 1 makes it the shortest recorded
  // frame's bin.
  rank = std::clamp<uint64_t>(rank, 1, count_);
  uint64_t seen = 0;
  for (std::size_t i = 0; i < bins_.size(); ++i) {
    seen += bins_[i];
    if (seen >= rank)
      return std::pow(10.0, kMinLog + (static_cast<double>(i) + 0.5) / kBinsPerDecade);
  }
  return std::pow(10.0, kMaxLog);
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    // Where char is signed, UTF-8 bytes would be negative and pass the control-character test
    // below.
    auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

namespace {
// JSON has no NaN or infinity.
double Finite(double v) { return std::isfinite(v) ? v : 0; }
}  // namespace

std::string SummaryLine(const Summary& s) {
  char buf[512];
  // The scene's "%s" is printed literally and replaced afterwards, so a long name cannot be cut
  // off by the buffer.
  std::snprintf(
      buf, sizeof buf,
      "{\"frames\":%d,\"seconds\":%.4f,\"scene\":%s,\"runs\":%d,\"distance\":%.3f,\"coins\":%d,"
      "\"bank\":%d,\"level_ended\":%s,\"objects_alive\":%zu,\"objects_alive_max\":%zu,"
      "\"frame_ms_median\":%.4f,\"frame_ms_p99\":%.4f}",
      s.frames, Finite(s.seconds), "%s", s.stats.runs, Finite(s.stats.distance), s.stats.coins,
      s.stats.bank, s.stats.levelEnded ? "true" : "false", s.objectsAlive, s.objectsAliveMax,
      Finite(s.frameMsMedian), Finite(s.frameMsP99));
  std::string line(buf);
  std::size_t at = line.find("%s");
  line.replace(at, 2, JsonString(s.scene));
  // Only a daily flight names its day, so every other line keeps its fields.
  if (!s.stats.daily.empty()) {
    // A scene name cannot match this text, because JsonString puts a backslash before its quotes.
    at = line.find(",\"objects_alive\"");
    line.insert(at, ",\"daily\":" + JsonString(s.stats.daily));
  }
  return line;
}

}  // namespace tinwing
