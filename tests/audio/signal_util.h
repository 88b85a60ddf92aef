// Small signal measurements for sound tests: the level of one frequency (Goertzel), the power in
// a frequency band (an averaged, windowed FFT), and a WAV writer for sound files made on the fly.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tinwing::audiotest {

constexpr double kPi = 3.14159265358979323846;

// Amplitude of the `hz` component of `x` (a sine of amplitude A at exactly `hz` reads about A).
inline double ToneAmplitude(const std::vector<float>& x, double hz, int rate) {
  const double w = 2 * kPi * hz / rate;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float v : x) {
    double s0 = v + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
  return 2 * std::sqrt(re * re + im * im) / static_cast<double>(x.size());
}

inline void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Mean power of `x` between `fromHz` and `toHz`, in dB relative to full scale (a signal that
// holds +-1 throughout reads 0 dB), from Hann-windowed 4096-point frames overlapping by half.
inline double BandPowerDb(const std::vector<float>& x, int rate, double fromHz, double toHz) {
  constexpr std::size_t n = 4096;
  std::vector<double> window(n);
  double windowPower = 0;
  for (std::size_t i = 0; i < n; ++i) {
    window[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / n);
    windowPower += window[i] * window[i];
  }
  std::vector<std::complex<double>> frame(n);
  double sum = 0;
  int frames = 0;
  for (std::size_t start = 0; start + n <= x.size(); start += n / 2, ++frames) {
    for (std::size_t i = 0; i < n; ++i) frame[i] = x[start + i] * window[i];
    Fft(frame);
    for (std::size_t k = 1; k < n / 2; ++k) {
      const double hz = static_cast<double>(k) * rate / n;
      if (hz >= fromHz && hz <= toHz) sum += 2 * std::norm(frame[k]);  // both halves
    }
  }
  if (frames == 0) return -400;
  const double power = sum / (static_cast<double>(n) * windowPower * frames);
  return power > 0 ? 10 * std::log10(power) : -400;
}

// One channel of interleaved samples.
inline std::vector<float> Channel(const std::vector<float>& samples, int channels, int c) {
  std::vector<float> out;
  for (std::size_t i = static_cast<std::size_t>(c); i < samples.size();
       i += static_cast<std::size_t>(channels))
    out.push_back(samples[i]);
  return out;
}

// The bytes of a WAVE file. `format` 1 is integer PCM (8, 16, 24 or 32 bits), 3 is IEEE float
// (32 bits); `samples` are interleaved, nominally -1..1 (floats are written as they are).
inline std::string WavBytes(int rate, int channels, int format, int bits,
                            const std::vector<float>& samples) {
  std::string data;
  for (float v : samples) {
    if (format == 3) {
      char b[4];
      std::memcpy(b, &v, 4);
      data.append(b, 4);
      continue;
    }
    const double c = std::clamp(static_cast<double>(v), -1.0, 1.0);
    if (bits == 8) {
      data.push_back(static_cast<char>(static_cast<uint8_t>(std::lround(128 + c * 127))));
      continue;
    }
    const int64_t q = std::llround(c * (std::pow(2.0, bits - 1) - 1));
    for (int b = 0; b < bits / 8; ++b) data.push_back(static_cast<char>((q >> (8 * b)) & 0xff));
  }
  auto u32 = [](uint32_t v) {
    return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                       char((v >> 24) & 0xff)};
  };
  auto u16 = [](uint16_t v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
  const int blockAlign = channels * bits / 8;
  return "RIFF" + u32(static_cast<uint32_t>(36 + data.size())) + "WAVEfmt " + u32(16) +
         u16(static_cast<uint16_t>(format)) + u16(static_cast<uint16_t>(channels)) +
         u32(static_cast<uint32_t>(rate)) + u32(static_cast<uint32_t>(rate * blockAlign)) +
         u16(static_cast<uint16_t>(blockAlign)) + u16(static_cast<uint16_t>(bits)) + "data" +
         u32(static_cast<uint32_t>(data.size())) + data;
}

// `seconds` of a sine of `hz` at `amplitude`, the same on every channel.
inline std::vector<float> Sine(int rate, int channels, double hz, double amplitude,
                               double seconds) {
  std::vector<float> out;
  const auto frames = static_cast<std::size_t>(rate * seconds);
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out.push_back(static_cast<float>(amplitude * std::sin(2 * kPi * hz * i / rate)));
  return out;
}

}  // namespace tinwing::audiotest
