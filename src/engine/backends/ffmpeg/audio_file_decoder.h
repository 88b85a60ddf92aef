// Decoding every sound file (WAV in any PCM or float coding, OGG Vorbis, and whatever else the
// installed FFmpeg reads) to the PCM an AudioClip holds: float samples in -1..1, mono or stereo,
// at kClipSampleRate. Runs on any thread; holds no state between calls.
#pragma once

#include <string>

#include "platform/audio.h"

namespace tinwing {

// Longest sound a clip may hold, in seconds; longer files are refused rather than filling memory.
constexpr double kMaxClipSeconds = 600;
// Rate every clip is resampled to when decoded: the rate the sound device is opened at, so
// playback at pitch 1 reads one clip frame per output frame.
constexpr int kClipSampleRate = 48000;

// Fills `clip` from the file's first audio stream. Mono and stereo stay as they are; more
// channels are mixed down to stereo. Samples beyond full scale are clamped, non-finite ones read
// 0. False with `error` (no audio stream, cannot decode, empty, cut short, ...).
bool DecodeAudioFile(const std::string& absolutePath, AudioClip& clip, std::string& error);

}  // namespace tinwing
