// sound_events: how far each sound effect stands above the bed (music and engine) in a capture
// of the game's sound output.
//
//   sound_events CAPTURE.raw SOUND.log [--rate HZ] [--min-margin DB] [--window MS]
//                [--classes coin,battery,...] [--require coin,...]
//
// CAPTURE.raw is 16-bit little-endian stereo at --rate (48000), as SDL's disk audio driver writes
// it; SOUND.log is what `tinwing --sound-log` wrote during the same run (one line per sound:
// output frame, loop|once, seconds, clip path). For every one-shot whose clip path contains one of
// --classes, it compares the loudness-weighted (BS.1770) power of the capture in the --window
// (100 ms) after the sound starts with the power of the bed nearby: the stretches before it (up
// to 1.5 s, else after it) where no one-shot plays. The effect's own power is the window's minus
// the bed's; its margin is its level over the bed's, in dB. Prints one line per sound and one per
// class; exits 1 when a margin is below --min-margin (6) or a --require class never played, 2 on
// bad arguments or files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sound {
  int64_t start = 0;  // output frame
  int64_t end = 0;
  bool loop = false;
  std::string clip;
};

std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

// A biquad section in direct form I.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Next(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The loudness weighting of ITU-R BS.1770 (the one FFmpeg's ebur128 filter measures with) at
// 48 kHz: a high shelf for the head's effect, then a high-pass that discounts deep bass.
struct KWeighting {
  Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
               0.73248077421585};
  Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
  double Next(double x) { return highPass.Next(shelf.Next(x)); }
};

double Db(double power) { return power > 0 ? 10.0 * std::log10(power) : -200.0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: sound_events CAPTURE.raw SOUND.log [--rate HZ] [--min-margin DB] "
                 "[--window MS] [--classes a,b] [--require a,b]\n");
    return 2;
  }
  int rate = 48000;
  double minMargin = 6, windowMs = 100;
  std::vector<std::string> classes = {"coin", "battery", "powerup", "crash"};
  std::vector<std::string> required;
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string key = argv[i], value = argv[i + 1];
    if (key == "--rate")
      rate = std::atoi(value.c_str());
    else if (key == "--min-margin")
      minMargin = std::atof(value.c_str());
    else if (key == "--window")
      windowMs = std::atof(value.c_str());
    else if (key == "--classes")
      classes = SplitList(value);
    else if (key == "--require")
      required = SplitList(value);
    else {
      std::fprintf(stderr, "sound_events: unknown option %s\n", key.c_str());
      return 2;
    }
  }
  if (rate < 8000 || windowMs <= 0) {
    std::fprintf(stderr, "sound_events: bad --rate or --window\n");
    return 2;
  }

  if (rate != 48000) {
    std::fprintf(stderr, "sound_events: the loudness weighting is set up for 48000 Hz only\n");
    return 2;
  }
  // Loudness-weighted power per frame (the mean of both channels' squares, in full-scale units),
  // so that the margins compare what the ear and the loudness figures weigh, not bass energy.
  std::ifstream raw(argv[1], std::ios::binary);
  if (!raw) {
    std::fprintf(stderr, "sound_events: cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<float> power;
  KWeighting left, right;
  int16_t frame[2];
  while (raw.read(reinterpret_cast<char*>(frame), sizeof frame)) {
    double l = left.Next(frame[0] / 32768.0), r = right.Next(frame[1] / 32768.0);
    power.push_back(static_cast<float>((l * l + r * r) / 2));
  }
  const auto frames = static_cast<int64_t>(power.size());

  std::ifstream log(argv[2]);
  if (!log) {
    std::fprintf(stderr, "sound_events: cannot read %s\n", argv[2]);
    return 2;
  }
  std::vector<Sound> sounds;
  std::string line;
  while (std::getline(log, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    long long at = 0;
    std::string kind;
    double seconds = 0;
    Sound s;
    if (!(in >> at >> kind >> seconds) || !std::getline(in >> std::ws, s.clip) || at < 0) continue;
    s.start = at;
    s.end = at + static_cast<int64_t>(seconds * rate);
    s.loop = kind == "loop";
    sounds.push_back(s);
  }

  // Frames where a one-shot plays (with a short guard after it, for its tail and the latency).
  std::vector<uint8_t> busy(static_cast<std::size_t>(frames), 0);
  const int64_t guard = rate / 20;
  for (const Sound& s : sounds) {
    if (s.loop) continue;
    for (int64_t f = std::max<int64_t>(0, s.start); f < std::min(frames, s.end + guard); ++f)
      busy[static_cast<std::size_t>(f)] = 1;
  }

  const int64_t window = static_cast<int64_t>(windowMs * rate / 1000);
  const int64_t reach = rate * 3 / 2;
  const int64_t needed = rate / 4;
  struct Tally {
    int count = 0;
    int failed = 0;
    double worst = 1e9;
  };
  std::map<std::string, Tally> tally;
  int failures = 0, skipped = 0;
  std::printf("%-28s %10s %9s %9s %9s\n", "sound", "second", "bed dB", "sound dB", "margin");
  for (const Sound& s : sounds) {
    if (s.loop) continue;
    std::string cls;
    for (const std::string& c : classes)
      if (s.clip.find(c) != std::string::npos) cls = c;
    if (cls.empty() || s.start + window > frames) continue;
    double sum = 0;
    for (int64_t f = s.start; f < s.start + window; ++f) sum += power[static_cast<std::size_t>(f)];
    const double windowPower = sum / static_cast<double>(window);
    // The bed: quiet stretches before the sound, else after it.
    double bedSum = 0;
    int64_t bedFrames = 0;
    for (int64_t f = s.start - 1; f >= std::max<int64_t>(0, s.start - reach); --f)
      if (!busy[static_cast<std::size_t>(f)]) {
        bedSum += power[static_cast<std::size_t>(f)];
        ++bedFrames;
      }
    if (bedFrames < needed) {
      for (int64_t f = s.end + guard; f < std::min(frames, s.end + guard + reach); ++f)
        if (!busy[static_cast<std::size_t>(f)]) {
          bedSum += power[static_cast<std::size_t>(f)];
          ++bedFrames;
        }
    }
    if (bedFrames < needed) {
      ++skipped;
      continue;
    }
    const double bed = bedSum / static_cast<double>(bedFrames);
    const double own = std::max(windowPower - bed, 1e-12);
    const double margin = Db(own) - Db(bed);
    Tally& t = tally[cls];
    t.count++;
    t.worst = std::min(t.worst, margin);
    const bool ok = margin >= minMargin;
    if (!ok) {
      t.failed++;
      failures++;
    }
    std::printf("%-28s %10.2f %9.1f %9.1f %+8.1f%s\n", s.clip.c_str(),
                static_cast<double>(s.start) / rate, Db(bed), Db(own), margin, ok ? "" : "  LOW");
  }
  std::printf("\n");
  for (const std::string& c : classes) {
    auto it = tally.find(c);
    if (it == tally.end()) {
      std::printf("%-10s not heard\n", c.c_str());
      continue;
    }
    std::printf("%-10s %3d sounds, lowest margin %+.1f dB, %d below %.1f dB\n", c.c_str(),
                it->second.count, it->second.worst, it->second.failed, minMargin);
  }
  if (skipped > 0) std::printf("(%d sounds had no quiet bed nearby to compare with)\n", skipped);
  for (const std::string& c : required)
    if (!tally.count(c)) {
      std::printf("required sound class \"%s\" never played\n", c.c_str());
      failures++;
    }
  return failures > 0 ? 1 : 0;
}
