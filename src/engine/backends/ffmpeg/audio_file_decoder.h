// Decoding compressed sound files (OGG Vorbis, and whatever else the installed FFmpeg reads) to
// PCM for an AudioClip. Runs on any thread; holds no state between calls.
#pragma once

#include <string>

#include "platform/audio.h"

namespace tinwing {

// Longest sound a clip may hold, in seconds; longer files are refused rather than filling memory.
constexpr double kMaxClipSeconds = 600;

// Fills `clip` (rate, channels, samples) from the file's first audio stream. More than two
// channels are folded to mono. False with `error` (no audio stream, cannot decode, empty, ...).
bool DecodeAudioFile(const std::string& absolutePath, AudioClip& clip, std::string& error);

}  // namespace tinwing
