// Reading RIFF/WAVE files: integer PCM (8, 16, 24, 32 bit) and IEEE float (32, 64 bit), plain or
// "extensible" headers, any rate, one or more channels (more than two are folded to mono).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio.h"

namespace tinwing {

enum class WavResult {
  Ok,
  NotWav,       // no RIFF/WAVE header: some other format
  Unsupported,  // a WAVE file in a coding this reader does not decode (ADPCM, ...)
  Broken,       // a WAVE file that is cut short or inconsistent
};

// Decodes `size` bytes into `clip` (rate, channels, samples). Anything but Ok sets `error`.
WavResult ReadWav(const uint8_t* data, std::size_t size, AudioClip& clip, std::string& error);

}  // namespace tinwing
