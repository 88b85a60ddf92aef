/*
 * Turns the bytes of a RIFF/WAVE file into float samples within -1..1. ReadWav walks the chunks to
 * find the format and the sample data, checks the format fields against each other, then converts
 * each sample through Sample. The clip is written only once every check has passed, so any result
 * but Ok leaves it as it was.
 */
#include "engine/audio/wav_reader.h"

#include <cmath>
#include <cstring>

namespace tinwing {

namespace {

// Assembles little-endian bytes one by one, so `p` needs no alignment. The top byte is widened to
// unsigned first, since a value of 128 or more shifted by 24 would not fit an int.
uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

float Sample(const uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    // Float files may carry NaN, infinities or values past full scale; the mixer expects -1..1.
    float f;
    if (bits == 32) {
      std::memcpy(&f, p, 4);
    } else {
      double d;
      std::memcpy(&d, p, 8);
      f = static_cast<float>(d);
    }
    if (!std::isfinite(f)) return 0.0f;
    return f < -1.0f ? -1.0f : (f > 1.0f ? 1.0f : f);
  }
  switch (bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128: 0 becomes -1, 128 becomes 0 and 255
      // becomes 127/128.
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<int16_t>(U16(p)) / 32768.0f;
    case 24: {
      int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
      // Extends the sign by hand: bytes FF FF FF read as 0xFFFFFF, and taking off 0x1000000 gives
      // -1.
      if (v & 0x800000) v -= 0x1000000;
      return v / 8388608.0f;
    }
    // Only 32-bit integers get here, as ReadWav turns away other widths.
    default:
      return static_cast<int32_t>(U32(p)) / 2147483648.0f;
  }
}

}  // namespace

WavResult ReadWav(const uint8_t* data, std::size_t size, AudioClip& clip, std::string& error) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    error = "not a WAVE file (no RIFF/WAVE header)";
    return WavResult::NotWav;
  }
  const uint8_t* fmt = nullptr;
  uint32_t fmtSize = 0;
  const uint8_t* pcm = nullptr;
  uint32_t pcmSize = 0;
  std::size_t pos = 12;
  while (pos + 8 <= size) {
    const uint8_t* chunk = data + pos;
    uint32_t chunkSize = U32(chunk + 4);
    std::size_t bodyStart = pos + 8;
    // Compared with the bytes left rather than added to the position, so a huge declared size
    // cannot wrap around. The loop condition keeps the subtraction from going below zero.
    bool fits = chunkSize <= size - bodyStart;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (!fits) {
        error = "cut short inside the format chunk";
        return WavResult::Broken;
      }
      fmt = data + bodyStart;
      fmtSize = chunkSize;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!fits) {
        error = "cut short: the data chunk declares " + std::to_string(chunkSize) + " bytes but " +
                std::to_string(size - bodyStart) + " follow";
        return WavResult::Broken;
      }
      pcm = data + bodyStart;
      pcmSize = chunkSize;
      // The walk ends at the sample data, so a format chunk placed after it is not seen and the
      // file counts as Broken.
      break;
    }
    // An unneeded chunk that is cut short only ends the walk; the checks below then report what
    // was not found.
    if (!fits) break;
    pos = bodyStart + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }
  if (!fmt || fmtSize < 16) {
    error = "no format chunk";
    return WavResult::Broken;
  }
  if (!pcm) {
    error = "no data chunk";
    return WavResult::Broken;
  }

  uint16_t format = U16(fmt);
  int channels = U16(fmt + 2);
  uint32_t rate = U32(fmt + 4);
  uint16_t blockAlign = U16(fmt + 12);
  int bits = U16(fmt + 14);
  if (format == kFormatExtensible) {
    if (fmtSize < 40) {
      error = "extensible format chunk too short";
      return WavResult::Broken;
    }
    format = U16(fmt + 24);  // first two bytes of the sub-format GUID carry the plain code
  }
  bool isFloat = format == kFormatFloat;
  if (format != kFormatPcm && !isFloat) {
    error = "WAVE coding " + std::to_string(format) + " is not PCM";
    return WavResult::Unsupported;
  }
  bool bitsOk =
      isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!bitsOk) {
    error = std::to_string(bits) + "-bit samples are not supported";
    return WavResult::Unsupported;
  }
  if (channels < 1 || channels > 16) {
    error = "bad channel count " + std::to_string(channels);
    return WavResult::Broken;
  }
  if (rate < 1000 || rate > 384000) {
    error = "bad sample rate " + std::to_string(rate);
    return WavResult::Broken;
  }
  int bytesPerSample = bits / 8;
  // Past this check blockAlign is at least 1, so the division below is never by zero.
  if (blockAlign != bytesPerSample * channels) {
    error = "inconsistent block size";
    return WavResult::Broken;
  }

  // Rounds down: 10 bytes in blocks of 4 give 2 frames, and the last 2 bytes are ignored.
  std::size_t frames = pcmSize / blockAlign;
  if (frames == 0) {
    error = "no samples";
    return WavResult::Broken;
  }
  int outChannels = channels <= 2 ? channels : 1;
  clip.sampleRate = static_cast<int>(rate);
  clip.channels = outChannels;
  clip.samples.resize(frames * outChannels);
  for (std::size_t f = 0; f < frames; ++f) {
    const uint8_t* frame = pcm + f * blockAlign;
    if (outChannels == channels) {
      for (int c = 0; c < channels; ++c)
        clip.samples[f * channels + c] = Sample(frame + c * bytesPerSample, bits, isFloat);
    } else {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += Sample(frame + c * bytesPerSample, bits, isFloat);
      // The mean, not the sum, keeps the folded sample within -1..1.
      clip.samples[f] = sum / channels;
    }
  }
  return WavResult::Ok;
}

}  // namespace tinwing
